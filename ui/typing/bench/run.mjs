// Runs the typing benchmark through Vite's module runner, so the TypeScript sources load as they
// are (Node 20 cannot strip types itself). Not part of the test suite.
import { fileURLToPath } from "node:url";
import { runnerImport } from "vite";

const entry = fileURLToPath(new URL("./keystrokes.ts", import.meta.url));
const { module } = await runnerImport(entry, { configFile: false, logLevel: "error" });
await module.main();
