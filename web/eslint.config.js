// Lint rules of the page: the recommended JavaScript and typescript-eslint
// sets and the two rules of hooks. Layout is prettier's job, not this one's.
import js from "@eslint/js";
import globals from "globals";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

export default tseslint.config(
  { ignores: ["dist/", "node_modules/"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["**/*.{ts,tsx}"],
    languageOptions: { globals: { ...globals.browser } },
    plugins: { "react-hooks": reactHooks },
    // Only the rules of hooks: the plugin's further rules serve the React
    // Compiler, which the page does not use, and flag on purpose patterns
    // such as keeping the latest handler in a ref.
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
      // A leading underscore names a parameter that a signature needs but
      // the body does not use (stand-ins in tests).
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_" }],
      // Prettier breaks a long call chain before a computed member; the
      // break is inside an expression, so there is no semicolon to miss.
      "no-unexpected-multiline": "off",
    },
  },
  // The page's server client, session and terminal are handed in (the page's
  // objects, web/src/platform/session/page-objects.tsx); the client that calls as
  // nobody is the page objects' own stand-in, never a module's.
  {
    files: ["src/**/*.{ts,tsx}"],
    ignores: ["src/platform/session/page-objects.tsx", "src/**/*.test.{ts,tsx}"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            {
              group: ["**/server/client", "./client"],
              importNames: ["anonymousServer"],
              message: "Take the server client from the page's objects (usePage) or from the caller.",
            },
          ],
        },
      ],
    },
  },
  {
    files: ["vite.config.ts", "eslint.config.js"],
    languageOptions: { globals: { ...globals.node } },
  },
);
