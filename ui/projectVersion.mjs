// The application version is stated once, in the project() line of the top CMakeLists.txt; the interface
// build and the browser checks read it from there.
import { readFileSync } from "node:fs";

export function projectVersion() {
  const cmake = readFileSync(new URL("../CMakeLists.txt", import.meta.url), "utf8");
  const match = /^project\(\s*\S+\s+VERSION\s+(\d+\.\d+\.\d+)/m.exec(cmake);
  if (!match) throw new Error("CMakeLists.txt names no project version");
  return match[1];
}
