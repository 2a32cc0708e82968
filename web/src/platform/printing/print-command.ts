// Every print command goes through here and answers {success, error}: a
// refusal outside the till, the rejection's words when the till refused,
// and a print whose dialog was closed without printing. Callers decide on
// the notice; nothing here throws.
import type { HtmlPrintAnswer, TillCommandArgs, TillCommandName } from "../../../../contract/till-commands";
import { callCommand } from "../shell/commands";
import { errorText } from "../shell/error-text";
import { isDesktop } from "../shell/platform";

export type PrintOutcome = { success: true } | { success: false; error: string };

export const NOT_IN_TILL = "This page is not running in the till, so it cannot reach a printer.";

/** The opening words of the failure of a job that reached the printer in part. */
export const STOPPED_PARTWAY = "The printer stopped partway through this job";

export function stoppedPartway(error: string): boolean {
  return error.startsWith(STOPPED_PARTWAY);
}

/** What the page says of an HTML print whose dialog was closed without printing. */
export const PRINT_CANCELLED = "The print dialog was closed without printing.";

/** Whether the till answered that an HTML print's dialog was cancelled. */
export function printCancelled(answer: unknown): boolean {
  return typeof answer === "object" && answer !== null && (answer as Partial<HtmlPrintAnswer>).outcome === "cancelled";
}

type PrintCommand = "print_receipt" | "print_report" | "print_kitchen_ticket" | "print_label" | "print_document_html" | "open_cash_drawer";

export async function runPrintCommand<N extends PrintCommand & TillCommandName>(name: N, args: TillCommandArgs<N>): Promise<PrintOutcome> {
  if (!isDesktop()) return { success: false, error: NOT_IN_TILL };
  try {
    const answer = await (callCommand as (name: N, args: TillCommandArgs<N>) => Promise<unknown>)(name, args);
    if (printCancelled(answer)) return { success: false, error: PRINT_CANCELLED };
    return { success: true };
  } catch (error) {
    return { success: false, error: errorText(error) };
  }
}
