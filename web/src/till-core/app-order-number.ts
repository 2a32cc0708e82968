// A delivery app's order number as the till keeps it: typed as the app's
// tablet shows it, then made one comparable form.
const VALID = /^[A-Z0-9][A-Z0-9 ._/-]{0,39}$/;

/** The normalised order number, or null when the text is not one. */
export function normaliseAppOrderNumber(typed: string): string | null {
  const number = typed
    .trim()
    .replace(/^[#\s]+/, "")
    .replace(/\s+/g, " ")
    .toUpperCase();
  return VALID.test(number) ? number : null;
}
