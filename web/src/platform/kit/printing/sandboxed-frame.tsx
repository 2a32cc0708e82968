// HTML shown or printed in a frame that runs no script: the frame's sandbox
// leaves scripts, forms, pop-ups and navigation of the page off, and the
// document carries its own content-security policy (framedHtml). It keeps the
// page's origin only so that the page may start the frame's print; without
// scripts the document cannot use it. A document the server rendered goes
// through here and never into a window of the page's own.
import { useMemo } from "react";
import { framedHtml } from "../../../domain/kit/printing/framed-html";
import { printCancelled } from "../../printing/print-command";
import { callCommand } from "../../shell/commands";
import { isDesktop } from "../../shell/platform";

/** What the frame is allowed: printing, and reading by the page that holds it. */
export const FRAME_SANDBOX = "allow-same-origin allow-modals";

/** How long a frame's document is given to lay out its pictures before the print starts. */
export const FRAME_PRINT_DELAY_MS = 150;

export interface SandboxedFrameProps {
  html: string;
  /** What the frame shows, for a screen reader. */
  title: string;
  className?: string;
}

export function SandboxedFrame({ html, title, className }: SandboxedFrameProps) {
  const document = useMemo(() => framedHtml(html), [html]);
  return (
    <iframe className={className ?? "kit-frame"} title={title} sandbox={FRAME_SANDBOX} srcDoc={document} referrerPolicy="no-referrer" />
  );
}

export type HtmlPrintOutcome = "printed" | "cancelled" | "failed";

/**
 * Prints an HTML document. In the till, its print view (which runs no
 * script either) takes it with the print dialog; in a browser, a hidden
 * sandboxed frame loads it and prints it once it laid out.
 */
export async function printHtml(html: string): Promise<HtmlPrintOutcome> {
  const framed = framedHtml(html);
  if (isDesktop()) {
    try {
      const answer = await callCommand("print_document_html", { args: { html: framed, copies: 1, printerName: null, showDialog: true } });
      return printCancelled(answer) ? "cancelled" : "printed";
    } catch {
      return "failed";
    }
  }
  return printInFrame(framed);
}

function printInFrame(framed: string): Promise<HtmlPrintOutcome> {
  return new Promise((resolve) => {
    const frame = document.createElement("iframe");
    frame.setAttribute("sandbox", FRAME_SANDBOX);
    frame.setAttribute("aria-hidden", "true");
    frame.className = "kit-frame-offscreen";
    frame.addEventListener(
      "load",
      () => {
        setTimeout(() => {
          try {
            frame.contentWindow?.print();
            resolve("printed");
          } catch {
            resolve("failed");
          } finally {
            frame.remove();
          }
        }, FRAME_PRINT_DELAY_MS);
      },
      { once: true },
    );
    frame.srcdoc = framed;
    document.body.append(frame);
  });
}
