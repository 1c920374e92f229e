import { afterEach } from "vitest";
import { cleanup, configure } from "@testing-library/react";

// findBy* and waitFor give up after 1 s by default; a busy machine can take longer to render a screen.
configure({ asyncUtilTimeout: 10_000 });

afterEach(() => {
  cleanup();
  window.localStorage.clear();
});
