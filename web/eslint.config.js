// Lint rules of the page: the recommended JavaScript and typescript-eslint
// sets and the two rules of hooks. Layout is prettier's job, not this one's.
import { readdirSync } from "node:fs";
import js from "@eslint/js";
import globals from "globals";
import importX from "eslint-plugin-import-x";
import { createTypeScriptImportResolver } from "eslint-import-resolver-typescript";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

// The page stands in four layers (docs/architecture.md): app assembles,
// features are the screens of one area each, platform serves them all,
// domain holds the till's rules without React. An arrow runs down only.
const features = readdirSync(new URL("./src/features", import.meta.url), { withFileTypes: true })
  .filter((entry) => entry.isDirectory())
  .map((entry) => entry.name);

const layerZones = [
  {
    target: "./src/domain",
    from: ["./src/features"],
    message: "The till's rules take what they need from their caller, not from a screen.",
  },
  // A test of the rules may check them against the page's dictionaries and
  // the texts a receipt is written with; the page's stores it is handed.
  {
    target: "./src/domain",
    from: "./src/platform",
    except: ["./i18n", "./printing/receipt-language.ts"],
    message: "A test of the till's rules hands them stand-ins for the page (domain/offline/till-ports.ts), not the page's own modules.",
  },
  {
    target: "./src/platform",
    from: ["./src/features"],
    message: "The platform serves every screen and knows none of them.",
  },
  ...features.map((feature) => ({
    target: `./src/features/${feature}`,
    from: "./src/features",
    except: [`./${feature}`],
    message: "A feature does not import another: they meet in app/ or through platform/.",
  })),
];

// The rules stand on the floor below the platform: what they need of the
// page (the shell, the session, the terminal, the connection) is handed in
// (domain/offline/till-ports.ts).
const rulesZone = {
  target: "./src/domain",
  from: ["./src/platform", "./src/app"],
  message: "The till's rules take what they need of the page from their caller, not from platform/ or app/.",
};

// Only the page's entry assembles the page; a test may render the assembly.
const assemblyZone = {
  target: "./src",
  from: "./src/app",
  message: "Only the page's entry (main.tsx) imports app/.",
};

// The React libraries and the stores the domain may not import.
const reactLibraries = ["react", "react-dom", "react-i18next", "zustand", "@tanstack/react-query", "@tanstack/react-router"];
const reactPatterns = ["react/*", "react-dom/*", "zustand/*", "@mantine/*"];

// The client that calls as nobody belongs to the page's objects alone.
const anonymousServerPattern = {
  group: ["**/server/client", "./client"],
  importNames: ["anonymousServer"],
  message: "Take the server client from the page's objects (usePage) or from the caller.",
};

export default tseslint.config(
  // The lint rules' own fixtures break them on purpose (src/test/lint-rules.test.ts).
  { ignores: ["dist/", "node_modules/", "src/test/lint-fixtures/"] },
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
      "@typescript-eslint/require-await": "off", // 625 left
      "@typescript-eslint/unbound-method": "off", // 134 left
      "@typescript-eslint/no-unnecessary-type-assertion": "off", // 104 left
      "@typescript-eslint/await-thenable": "off", // 26 left
      "@typescript-eslint/no-base-to-string": "off", // 24 left
      "@typescript-eslint/only-throw-error": "off", // 16 left
      "@typescript-eslint/prefer-promise-reject-errors": "off", // 16 left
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
          patterns: [anonymousServerPattern],
        },
      ],
    },
  },
  {
    files: ["src/**/*.{ts,tsx}"],
    plugins: { "import-x": importX },
    settings: {
      "import-x/extensions": [".ts", ".tsx"],
      "import-x/parsers": { "@typescript-eslint/parser": [".ts", ".tsx"] },
      "import-x/resolver-next": [createTypeScriptImportResolver({ project: new URL("./tsconfig.json", import.meta.url).pathname })],
    },
    rules: {
      "import-x/no-restricted-paths": ["error", { basePath: import.meta.dirname, zones: layerZones }],
      // Lazy imports count too: a chunk that imports back its loader ties
      // the two modules into one, whichever of them the bundler splits off.
      "import-x/no-cycle": ["error", { ignoreExternal: true }],
    },
  },
  // Only the page's entry assembles the page; a test may render the assembly.
  {
    files: ["src/**/*.{ts,tsx}"],
    ignores: ["src/app/**", "src/main.tsx", "src/**/*.test.{ts,tsx}"],
    rules: {
      "import-x/no-restricted-paths": [
        "error",
        {
          basePath: import.meta.dirname,
          zones: [...layerZones, rulesZone, assemblyZone],
        },
      ],
    },
  },
  {
    files: ["src/domain/**/*.{ts,tsx}"],
    ignores: ["src/**/*.test.{ts,tsx}"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          paths: reactLibraries.map((name) => ({ name, message: "The till's rules stay free of React and stores." })),
          patterns: [{ group: reactPatterns, message: "The till's rules stay free of React and stores." }, anonymousServerPattern],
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
