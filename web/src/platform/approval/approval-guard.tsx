// The supervisor-approval guard. Every till action the server may refuse
// until a supervisor approves (cart removals, voids, discounts, employee
// sales, quick adds, closing a shift, a held credit) is sent through it:
// on a refusal with an approval code it asks for a supervisor's PIN and a
// reason and sends the same call again with them as `override`.
//
// While the dialog is open every failure of the repeated call (a wrong PIN,
// a rejected override, the line gone meanwhile) is the supervisor's answer
// and stays in the dialog; a refusal without an approval code never opens
// it and goes back to the caller as it came.
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { toServerCallError } from "../../domain/lib/call-error";
import { i18n } from "../i18n";
import { SupervisorDialog } from "./supervisor-dialog";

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

export type ApprovalCode = (typeof APPROVAL_CODES)[number];

/** The refusal waiting for a supervisor. */
export interface ApprovalRequest {
  /** Sends the refused call again with the override. */
  retry(override: SupervisorOverride): Promise<unknown>;
  /** The server's message. */
  what: string;
  /** The domain code: one of the approval codes, or one of the caller's own. */
  code: string | null;
}

/**
 * How `run` fails when the cashier cancels the supervisor dialog (or a newer
 * refusal, or leaving the screen, takes its place): nothing was changed, and
 * a caller usually shows nothing for it.
 */
export class ApprovalDismissed extends Error {
  constructor() {
    super("The supervisor's approval was not given.");
    this.name = "ApprovalDismissed";
  }
}

export function isApprovalDismissed(error: unknown): error is ApprovalDismissed {
  return error instanceof ApprovalDismissed;
}

export interface ApprovalGuard<Args extends object, Result> {
  /** Sends the call; when a supervisor approved a refusal, answers the repeated call's result. */
  run(args: Args): Promise<Result>;
  /** The supervisor dialog; render it once beside the control that uses the guard. */
  dialog: ReactNode;
  /** The refusal the dialog is asking about, or null while it is closed. */
  pending: ApprovalRequest | null;
  /** The failure of the last approval tried. */
  error: string | null;
  /** Whether an approval is on its way. */
  submitting: boolean;
  /** Approves with a supervisor's PIN and a reason (both trimmed). */
  submit(supervisorPin: string, reason: string): void;
  /** Closes the dialog; the waiting `run` fails with `ApprovalDismissed`. */
  dismiss(): void;
}

export interface ApprovalGuardOptions {
  /** A headline of the caller's own, in place of the one the domain code gives. */
  headline?: string;
  /**
   * Refusals only this caller meets that a supervisor may also approve, by
   * domain code, each with the dialog's description; the server's words
   * then show as the limit the call ran into.
   */
  ownRefusals?: Readonly<Record<string, string>>;
}

/** The dialog's headline for a domain code. */
export function approvalHeadline(code: string | null | undefined): string {
  switch (code) {
    case "DISCOUNT_OVER_LIMIT":
      return i18n.t("approval.headline.overLimit", { ns: "pos" });
    case "DISCOUNT_NEEDS_APPROVAL":
      return i18n.t("approval.headline.discount", { ns: "pos" });
    case "SHIFT_NOT_YOURS":
      return i18n.t("approval.headline.shift", { ns: "pos" });
    case "EMPLOYEE_OWN_SALE":
      return i18n.t("approval.headline.employee", { ns: "pos" });
    case "UNSENT_SALES_ELSEWHERE":
      return i18n.t("approval.headline.unsent", { ns: "pos" });
    default:
      return i18n.t("approval.headline.kitchen", { ns: "pos" });
  }
}

/** The approval code a refusal carries, or null when a supervisor cannot approve it. */
export function approvalCodeOf(error: unknown): ApprovalCode | null {
  const code = toServerCallError(error).data?.domainCode;
  return (APPROVAL_CODES as readonly string[]).includes(code ?? "") ? (code as ApprovalCode) : null;
}

function ownRefusalCode(error: unknown, own: ApprovalGuardOptions["ownRefusals"]): string | null {
  const code = toServerCallError(error).data?.domainCode;
  return code && own && Object.hasOwn(own, code) ? code : null;
}

interface Waiting extends ApprovalRequest {
  resolve(result: unknown): void;
  reject(error: unknown): void;
}

function failureMessage(error: unknown): string {
  return toServerCallError(error).message || i18n.t("approval.failed", { ns: "pos" });
}

export function useApprovalGuard<Args extends object, Result>(
  call: (args: Args & { override?: SupervisorOverride }) => Promise<Result>,
  options: ApprovalGuardOptions = {},
): ApprovalGuard<Args, Result> {
  const [waiting, setWaiting] = useState<Waiting | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [submitting, setSubmitting] = useState(false);
  const latestCall = useRef(call);
  const latestOptions = useRef(options);
  const current = useRef<Waiting | null>(null);
  // Two Enters in one moment send one approval.
  const inFlight = useRef(false);
  useEffect(() => {
    latestCall.current = call;
    latestOptions.current = options;
  });

  const settle = useCallback((next: Waiting | null) => {
    current.current = next;
    inFlight.current = false;
    setWaiting(next);
    setError(null);
    setSubmitting(false);
  }, []);

  // A run still waiting when the screen goes fails, so its caller is not left hanging.
  useEffect(() => () => current.current?.reject(new ApprovalDismissed()), []);

  const run = useCallback(
    (args: Args) =>
      new Promise<Result>((resolve, reject) => {
        latestCall.current(args as Args & { override?: SupervisorOverride }).then(resolve, (failure: unknown) => {
          const code = approvalCodeOf(failure) ?? ownRefusalCode(failure, latestOptions.current.ownRefusals);
          if (code === null) {
            reject(failure);
            return;
          }
          current.current?.reject(new ApprovalDismissed());
          settle({
            code,
            what: toServerCallError(failure).message,
            retry: (override) => latestCall.current({ ...args, override }),
            resolve: resolve as (result: unknown) => void,
            reject,
          });
        });
      }),
    [settle],
  );

  const submit = useCallback(
    (supervisorPin: string, reason: string) => {
      const asked = current.current;
      if (!asked || inFlight.current) return;
      inFlight.current = true;
      setSubmitting(true);
      setError(null);
      asked.retry({ supervisorPin: supervisorPin.trim(), reason: reason.trim() }).then(
        (result) => {
          if (current.current !== asked) return;
          settle(null);
          asked.resolve(result);
        },
        (failure: unknown) => {
          if (current.current !== asked) return;
          inFlight.current = false;
          setError(failureMessage(failure));
          setSubmitting(false);
        },
      );
    },
    [settle],
  );

  const dismiss = useCallback(() => {
    const asked = current.current;
    settle(null);
    asked?.reject(new ApprovalDismissed());
  }, [settle]);

  const own = waiting?.code ? options.ownRefusals?.[waiting.code] : undefined;
  const dialog = waiting ? (
    <SupervisorDialog
      headline={
        options.headline ?? (own !== undefined ? i18n.t("approval.headline.overLimit", { ns: "pos" }) : approvalHeadline(waiting.code))
      }
      description={own ?? waiting.what}
      limit={own !== undefined ? waiting.what : null}
      error={error}
      submitting={submitting}
      onSubmit={submit}
      onCancel={dismiss}
    />
  ) : null;
  return { run, dialog, pending: waiting, error, submitting, submit, dismiss };
}
