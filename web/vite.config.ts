/// <reference types="vitest/config" />
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

// The build is embedded into the till and served under a strict
// content-security policy made of script hashes, so nothing may be inlined:
// no inline preload polyfill, no inlined assets turned into data: scripts.
export default defineConfig({
  plugins: [react()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    target: "es2022",
  },
  // The rules the page shares with the server stand-in live in ../contract,
  // their tests too; those take the page's test packages.
  server: { port: 1420, strictPort: true, fs: { allow: [".", "../contract"] } },
  resolve: { dedupe: ["fast-check"] },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}", "../contract/rules/**/*.test.ts"],
    setupFiles: ["src/test/setup.ts"],
    restoreMocks: true,
    // A guard against a test that hangs, not a measure of speed: on a machine
    // busy with builds a screen test in jsdom can take several seconds.
    testTimeout: 60_000,
  },
});
