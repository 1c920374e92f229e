import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { projectVersion } from "./projectVersion.mjs";

// Build-time settings shared with the core's build (CMake cache variables of the same names).
const env = process.env;
const defaults = {
  VELMORAN_DEFAULT_API_BASE_URL: "https://api.velmoran.example",
  VELMORAN_VERIFY_BASE_URL: "https://verify.velmoran.example",
  VELMORAN_MAKER_WEBSITE_URL: "https://www.velmoran.example",
  VELMORAN_CERTIFICATE_ISSUER_NAME: "Velmoran Software",
};
const setting = (name: keyof typeof defaults) => JSON.stringify(env[name] ?? defaults[name]);

export default defineConfig({
  plugins: [react(), tailwindcss()],
  define: {
    __APP_VERSION__: JSON.stringify(projectVersion()),
    __DEFAULT_API_BASE_URL__: setting("VELMORAN_DEFAULT_API_BASE_URL"),
    __VERIFY_BASE_URL__: setting("VELMORAN_VERIFY_BASE_URL"),
    __MAKER_WEBSITE_URL__: setting("VELMORAN_MAKER_WEBSITE_URL"),
    __CERTIFICATE_ISSUER_NAME__: setting("VELMORAN_CERTIFICATE_ISSUER_NAME"),
  },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // One bundle, one stylesheet: the desktop host embeds every file of dist.
    cssCodeSplit: false,
    rolldownOptions: { output: { codeSplitting: false } },
  },
  test: {
    environment: "jsdom",
    include: ["**/*.test.{ts,tsx}"],
    exclude: ["node_modules/**", "dist/**", "e2e/**"],
    setupFiles: ["./vitest.setup.ts"],
    passWithNoTests: true,
    // Component tests render whole screens; on a busy machine the 5 s default fails tests that are only slow.
    testTimeout: 30_000,
  },
});
