// Every print command goes through here and answers {success, error}: a
// refusal outside the till, the rejection's words when the till refused.
// Callers decide on the notice; nothing here throws.
import type { TillCommandArgs, TillCommandName } from "../../../contract/till-commands";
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

type PrintCommand = "print_receipt" | "print_report" | "print_kitchen_ticket" | "print_label" | "print_document_html" | "open_cash_drawer";

export async function runPrintCommand<N extends PrintCommand & TillCommandName>(name: N, args: TillCommandArgs<N>): Promise<PrintOutcome> {
  if (!isDesktop()) return { success: false, error: NOT_IN_TILL };
  try {
    await (callCommand as (name: N, args: TillCommandArgs<N>) => Promise<unknown>)(name, args);
    return { success: true };
  } catch (error) {
    return { success: false, error: errorText(error) };
  }
}
