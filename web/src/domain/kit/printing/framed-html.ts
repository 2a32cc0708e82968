// HTML the page did not write itself (a document the server rendered) or
// that it prints apart from the screen, made ready for a sandboxed frame: a
// content-security policy of its own goes first in its head, so that no
// script, plug-in, form or outside style runs or loads even where the frame's
// sandbox would let it, and an automatic refresh cannot take the frame
// elsewhere. Pictures may come from https or be written into the document.

export const FRAME_POLICY = [
  "default-src 'none'",
  "img-src data: blob: https:",
  "style-src 'unsafe-inline'",
  "font-src data:",
  "base-uri 'none'",
  "form-action 'none'",
].join("; ");

/** The document with its own policy; parsing it runs nothing. */
export function framedHtml(html: string): string {
  const doc = new DOMParser().parseFromString(html, "text/html");
  for (const refresh of doc.querySelectorAll('meta[http-equiv="refresh" i]')) refresh.remove();
  const policy = doc.createElement("meta");
  policy.setAttribute("http-equiv", "Content-Security-Policy");
  policy.setAttribute("content", FRAME_POLICY);
  doc.head.prepend(policy);
  if (!doc.querySelector("meta[charset]")) {
    const charset = doc.createElement("meta");
    charset.setAttribute("charset", "utf-8");
    doc.head.prepend(charset);
  }
  return `<!doctype html>${doc.documentElement.outerHTML}`;
}
