// Lint rules of the page: the recommended JavaScript and typescript-eslint
// sets and the two rules of hooks. Layout is prettier's job, not this one's.
import js from "@eslint/js";
import globals from "globals";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

export default tseslint.config(
  { ignores: ["dist/", "node_modules/"] },
  js.configs.recommended,
  ...tseslint.configs.recommendedTypeChecked,
  {
    files: ["**/*.{ts,tsx}"],
    languageOptions: {
      globals: { ...globals.browser },
      parserOptions: { projectService: true, tsconfigRootDir: import.meta.dirname },
    },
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
      // The type-checked set's rules that the page does not pass yet, each
      // off with the findings it still has; turn one on once it is clean.
      "@typescript-eslint/require-await": "off", // 535 left
      "@typescript-eslint/unbound-method": "off", // 102 left
      "@typescript-eslint/no-unnecessary-type-assertion": "off", // 80 left
      "@typescript-eslint/await-thenable": "off", // 26 left
      "@typescript-eslint/no-base-to-string": "off", // 21 left
      "@typescript-eslint/only-throw-error": "off", // 16 left
      "@typescript-eslint/prefer-promise-reject-errors": "off", // 12 left
      "@typescript-eslint/no-redundant-type-constituents": "off", // 6 left
      "@typescript-eslint/restrict-template-expressions": "off", // 1 left
    },
  },
  // Vitest's asymmetric matchers (expect.any, expect.objectContaining, …) are
  // typed as any, so placing one inside an expected object reads as an unsafe
  // assignment; the tests' other values are typed like the page's.
  {
    files: ["src/**/*.test.{ts,tsx}"],
    rules: { "@typescript-eslint/no-unsafe-assignment": "off" },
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
  { files: ["**/*.js"], ...tseslint.configs.disableTypeChecked },
  {
    files: ["vite.config.ts", "eslint.config.js"],
    languageOptions: { globals: { ...globals.node } },
  },
);
