// A shelf or product label: on the label printer through the print hook, and
// where the till has none, through the page, as the same label laid out in
// HTML.
import { useCallback } from "react";
import { labelHtml } from "../../printing/label-html";
import { usePrintHook, type LabelPayload } from "../../printing/print-hook";
import { printHtml } from "./sandboxed-frame";

export type LabelPrintOutcome = "printed" | "page" | "cancelled" | "failed";

/** The label through the page when the label printer answered that there is none. */
export async function printLabelWith(
  printOnPrinter: (label: LabelPayload) => Promise<"printed" | "failed" | "no-printer">,
  label: LabelPayload,
  printThroughPage: (html: string) => Promise<"printed" | "cancelled" | "failed"> = printHtml,
): Promise<LabelPrintOutcome> {
  const outcome = await printOnPrinter(label);
  if (outcome !== "no-printer") return outcome;
  const page = await printThroughPage(labelHtml(label));
  return page === "printed" ? "page" : page;
}

export function usePrintLabel(): (label: LabelPayload) => Promise<LabelPrintOutcome> {
  const { printLabel } = usePrintHook();
  return useCallback((label: LabelPayload) => printLabelWith(printLabel, label), [printLabel]);
}
