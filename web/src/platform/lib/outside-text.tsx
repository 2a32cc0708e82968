// Text that comes from outside the page (names of people, businesses,
// registers and apps, as the server sends them) is shown without the
// characters that would change how the text around it reads: controls and
// the invisible direction and width formatting characters. It always sits
// in its own direction isolate, so a right-to-left name cannot reverse the
// sentence or the tile it stands in, and a long name is cut with an ellipsis
// where it stands alone.
import "./outside-text.css";

// Line breaks and tabs become spaces: the words stay apart.
const BREAKS = /[\t\n\v\f\r\u0085\u2028\u2029]/g;
// C0 and C1 controls; zero-width space, marks and joiners that carry no
// letter of a name (U+200B, U+200E, U+200F, U+2060-U+2064, U+FEFF, U+061C);
// embeddings, overrides and isolates (U+202A-U+202E, U+2066-U+2069). The
// joiners U+200C and U+200D stay: names in Arabic script and emoji use them.
const INVISIBLE = /[\p{Cc}\u200B\u200E\u200F\u2060-\u2064\uFEFF\u061C\u202A-\u202E\u2066-\u2069]/gu;

/** The text as it may be shown: no controls, no direction formatting, single spaces. */
export function cleanOutsideText(text: unknown): string {
  if (typeof text !== "string") return "";
  return text.replace(BREAKS, " ").replace(INVISIBLE, "").replace(/\s+/g, " ").trim();
}

/** For a sentence or a label: the cleaned text between first-strong and pop isolates. */
export function isolated(text: unknown): string {
  return `\u2068${cleanOutsideText(text)}\u2069`;
}

/**
 * A name standing by itself: isolated, on one line (or two, with the class
 * "is-two-lines"), cut with an ellipsis when it does not fit.
 */
export function OutsideText({ text, className }: { text: unknown; className?: string }) {
  return <bdi className={className ? `outside-text ${className}` : "outside-text"}>{cleanOutsideText(text)}</bdi>;
}
