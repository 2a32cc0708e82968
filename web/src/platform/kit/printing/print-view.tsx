// What the page prints through the web view's own print, apart from the
// screen: the piece to print is put on the page in a host of its own and the
// page is marked for printing until the print ends; while marked, the print
// styles hide everything but the host.
import { useCallback, useState, type ReactNode } from "react";
import { createPortal, flushSync } from "react-dom";
import "./printing.css";

/** The marker the print styles read; the kind names what is being printed. */
export const PRINT_MODE_ATTRIBUTE = "data-print-mode";

/** Marks the page for printing; answers the call that takes the mark off again. */
export function markPrintMode(kind: string): () => void {
  const root = document.documentElement;
  root.setAttribute(PRINT_MODE_ATTRIBUTE, kind);
  return () => {
    if (root.getAttribute(PRINT_MODE_ATTRIBUTE) === kind) root.removeAttribute(PRINT_MODE_ATTRIBUTE);
  };
}

export interface PrintView {
  /** The host to render once in the screen that prints. */
  host: ReactNode;
  /** Puts `content` on the page, marks it, runs the print and clears both when it ends. */
  print<T>(kind: string, content: ReactNode, run: () => Promise<T>): Promise<T>;
}

export function usePrintView(): PrintView {
  const [content, setContent] = useState<ReactNode>(null);
  const print = useCallback(async <T,>(kind: string, next: ReactNode, run: () => Promise<T>): Promise<T> => {
    // The print reads the page as it is: the piece must be drawn before it starts.
    flushSync(() => setContent(next));
    const unmark = markPrintMode(kind);
    try {
      return await run();
    } finally {
      unmark();
      setContent(null);
    }
  }, []);
  const host = content === null ? null : createPortal(<div className="kit-print-host">{content}</div>, document.body);
  return { host, print };
}
