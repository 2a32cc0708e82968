// A label as an HTML page, for a label printer that the system's print queue
// drives: the till cannot send it raster bytes, so the page prints the label
// through the hidden print view instead. The texts are the shop's own and
// are escaped; each keeps its own reading direction.
import type { LabelPayload } from "../../domain/lib/print-records";

const ESCAPES: Record<string, string> = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" };

function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (character) => ESCAPES[character]!);
}

const STYLE = [
  "@page { margin: 2mm; }",
  'body { margin: 0; font-family: "IBM Plex Sans Arabic", "DejaVu Sans", sans-serif; text-align: center; }',
  ".name { font-size: 12pt; font-weight: 700; }",
  ".price { font-size: 16pt; font-weight: 700; }",
  ".code { font-family: monospace; font-size: 10pt; letter-spacing: 0.08em; }",
].join("\n");

function line(kind: string, text: string | null | undefined): string {
  const trimmed = text?.trim() ?? "";
  return trimmed === "" ? "" : `<div class="${kind}" dir="auto">${escapeHtml(trimmed)}</div>`;
}

export function labelHtml(label: LabelPayload): string {
  return [
    '<!doctype html><html><head><meta charset="utf-8">',
    `<title>${escapeHtml(label.name)}</title><style>${STYLE}</style></head><body>`,
    line("name", label.name),
    line("price", label.price),
    line("code", label.code),
    "</body></html>",
  ].join("");
}
