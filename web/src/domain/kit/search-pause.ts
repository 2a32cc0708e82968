// How long a search waits after the last key before it asks: the back
// office's lists and pickers wait longer than the entry screens (rapid entry
// grids, pickers inside a line), which answer sooner.

/** The back-office lists and the pickers inside ordinary forms. */
export const SEARCH_DEBOUNCE_MS = 300;
/** The entry screens. */
export const ENTRY_SEARCH_DEBOUNCE_MS = 250;
