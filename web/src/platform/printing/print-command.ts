// Every print command goes through here and answers {success, error, code}:
// a refusal outside the till, the rejection's words and kind when the till
// refused, and a print whose dialog was closed without printing. Callers
// decide on the notice; nothing here throws.
import type { HtmlPrintAnswer, TillCommandArgs, TillCommandCode, TillCommandName } from "../../../../contract/till-commands";
import { callCommand, commandFailureCode } from "../shell/commands";
import { errorText } from "../shell/error-text";
import { isDesktop } from "../shell/platform";

type PrintCommand = "print_receipt" | "print_report" | "print_kitchen_ticket" | "print_label" | "print_document_html" | "open_cash_drawer";

/** The kind of a print's failure as the till named it; none for the page's own refusals. */
export type PrintFailureCode = TillCommandCode<PrintCommand> | undefined;

export type PrintOutcome = { success: true } | { success: false; error: string; code?: PrintFailureCode };

export const NOT_IN_TILL = "This page is not running in the till, so it cannot reach a printer.";

/** Whether a print failed after the job reached the printer in part: some of it may be on paper. */
export function stoppedPartway(code: PrintFailureCode): boolean {
  return code === "printer.stoppedPartway";
}

/** What the page says of an HTML print whose dialog was closed without printing. */
export const PRINT_CANCELLED = "The print dialog was closed without printing.";

/** Whether the till answered that an HTML print's dialog was cancelled. */
export function printCancelled(answer: unknown): boolean {
  return typeof answer === "object" && answer !== null && (answer as Partial<HtmlPrintAnswer>).outcome === "cancelled";
}

export async function runPrintCommand<N extends PrintCommand & TillCommandName>(name: N, args: TillCommandArgs<N>): Promise<PrintOutcome> {
  if (!isDesktop()) return { success: false, error: NOT_IN_TILL };
  try {
    const answer = await (callCommand as (name: N, args: TillCommandArgs<N>) => Promise<unknown>)(name, args);
    if (printCancelled(answer)) return { success: false, error: PRINT_CANCELLED };
    return { success: true };
  } catch (error) {
    const code = commandFailureCode(name, error);
    return code ? { success: false, error: errorText(error), code } : { success: false, error: errorText(error) };
  }
}
