// The address a sign-in may carry the person to afterwards.

// Control characters are cut out or read as separators by some address
// parsers, so a path holding one may not mean what it shows.
// eslint-disable-next-line no-control-regex -- matching them is the point
const CONTROL_CHARACTER = /[\u0000-\u001f\u007f-\u009f]/;

/** Only an address inside this page may be carried to after sign-in. */
export function safeRedirectTarget(value: unknown): string | undefined {
  if (typeof value !== "string" || !value.startsWith("/") || value === "/") return undefined;
  if (value.startsWith("//") || value.startsWith("/\\") || CONTROL_CHARACTER.test(value)) return undefined;
  return value;
}
