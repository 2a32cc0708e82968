// The supervisor-approval guard. Every till action the server may refuse
// until a supervisor approves (cart removals, voids, discounts, employee
// sales, quick adds, closing a shift, a held credit) is sent through it:
// on a refusal with an approval code it asks for a supervisor's PIN and a
// reason and sends the same call again with them as `override`.
//
// Until the supervisor dialog is in place the guard sends the call once and
// leaves any refusal to the caller; its shape is the one callers use.
import { useCallback, type ReactNode } from "react";

/** Sent on the repeated call. */
export interface SupervisorOverride {
  supervisorPin: string;
  reason: string;
}

/** The server's domain codes that mean "a supervisor may approve this". */
export const APPROVAL_CODES = [
  "SUPERVISOR_APPROVAL_REQUIRED",
  "DISCOUNT_OVER_LIMIT",
  "DISCOUNT_NEEDS_APPROVAL",
  "SHIFT_NOT_YOURS",
  "EMPLOYEE_OWN_SALE",
  "UNSENT_SALES_ELSEWHERE",
] as const;

export interface ApprovalGuard<Args extends object, Result> {
  /** Sends the call; when a supervisor approved a refusal, answers the repeated call's result. */
  run(args: Args): Promise<Result>;
  /** The supervisor dialog; render it once beside the control that uses the guard. */
  dialog: ReactNode;
}

export function useApprovalGuard<Args extends object, Result>(
  call: (args: Args & { override?: SupervisorOverride }) => Promise<Result>,
): ApprovalGuard<Args, Result> {
  // `override` is optional, so the arguments alone are a valid first call.
  const run = useCallback((args: Args) => call(args as Args & { override?: SupervisorOverride }), [call]);
  return { run, dialog: null };
}
