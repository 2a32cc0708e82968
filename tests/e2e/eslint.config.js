// Lint rules of the browser tests: the recommended JavaScript set. Layout
// is prettier's job, not this one's.
import js from '@eslint/js';
import globals from 'globals';

export default [
  { ignores: ['node_modules/'] },
  js.configs.recommended,
  {
    files: ['**/*.{js,mjs}'],
    // The tests run in Node; the functions they hand to page.evaluate run in
    // the page.
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
    // A rest sibling or a leading underscore drops a field from a copy.
    rules: { 'no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_$', ignoreRestSiblings: true }] },
  },
];
