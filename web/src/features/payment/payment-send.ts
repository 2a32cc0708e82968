// Sending the payment: one `pos.processPayment` at a time, in the till-cart
// queue behind every earlier change of the cart, with the cart's one request
// id and a supervisor's approval when the customer's credit is held. The
// till fetch gives the call up after its time limit. A success forgets the
// id, tells the kitchen and hands the sale on; a failure keeps the id for the
// retry and answers the words to show.
import { useCallback, useRef, useState } from "react";
import type { PaymentAnswer, ProcessPaymentInput } from "../../../../contract/server";
import { isApprovalDismissed, useApprovalGuard, type SupervisorOverride } from "../../platform/approval/approval-guard";
import { completeSale, type PaymentOutcome } from "./completion/complete-sale";
import { i18n } from "../../platform/i18n";
import type { ReceiptRecord } from "../../platform/printing/print-hook";
import { toServerCallError } from "../../domain/lib/call-error";
import { isTillTimeout } from "../../platform/server/till-fetch";
import type { SaleKitchenPlan } from "./kitchen/sale-kitchen";
import type { SaleKitchenStep } from "./kitchen/use-sale-kitchen";
import { usePage } from "../../platform/session/page-objects";
import { useCartMutation } from "../../platform/till-cart/cart-queue";
import { paymentRequestIds } from "./request-ids";

export type PaymentBody = Omit<ProcessPaymentInput, "clientRequestId">;

/** The refusals of an account sale a supervisor may let through, with what the dialog says of them. */
export function creditRefusals(): Record<string, string> {
  const description = i18n.t("payment.credit.description", { ns: "pos" });
  return { CUSTOMER_ON_CREDIT_HOLD: description, CREDIT_LIMIT_EXCEEDED: description };
}

/**
 * The words for a payment that did not go through. One that timed out, on
 * the till or at the server, may have been taken: the cashier is told to
 * check before trying again.
 */
export function paymentFailureText(error: unknown): string {
  const failure = toServerCallError(error);
  const serverGaveUp = failure.data?.code === "TIMEOUT" || failure.data?.code === "GATEWAY_TIMEOUT";
  if (isTillTimeout(error) || serverGaveUp) return i18n.t("payment.error.timedOut", { ns: "pos" });
  return failure.message || i18n.t("payment.error.failed", { ns: "pos" });
}

/** What the sale screen is told about a payment that went through. */
export function outcomeOf(body: PaymentBody, answer: PaymentAnswer, print: boolean, quick: boolean): PaymentOutcome {
  const entries = body.payments ?? [];
  const only = entries.length === 1 ? entries[0]! : null;
  return {
    registerId: body.registerId,
    transactionId: answer.id,
    print,
    quick,
    cashTaken: body.paymentMethod === "cash" || entries.some((entry) => entry.method === "cash"),
    cash:
      only && only.method === "cash" && only.currency && only.amountNative !== undefined
        ? { currency: only.currency, amount: Number(only.amountNative) }
        : null,
    receipt: (answer.receipt as ReceiptRecord | undefined) ?? null,
  };
}

export interface PaymentSend {
  /** Sends the payment; a press while one is on its way does nothing. Answers whether it went through. */
  pay(body: PaymentBody, print: boolean): Promise<boolean>;
  inFlight: boolean;
  /** The print choice of the payment on its way. */
  pressed: boolean | null;
  failure: string | null;
  /** The supervisor's dialog, when the guard asks for one. */
  approval: React.ReactNode;
}

export function usePaymentSend(cartId: string, quick: boolean, onSent: () => void, kitchen?: SaleKitchenStep): PaymentSend {
  const { server } = usePage();
  const sending = useRef(false);
  const [pressed, setPressed] = useState<boolean | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const printChosen = useRef(false);
  // The kitchen's plan of the payment on its way, and the step that reports it.
  const kitchenPlan = useRef<SaleKitchenPlan | null>(null);
  const kitchenStep = useRef(kitchen);
  kitchenStep.current = kitchen;
  const mutation = useCartMutation("pos.processPayment", (input: ProcessPaymentInput) => server.pos.processPayment.mutate(input), {
    meta: { ownsErrors: true },
    // The sale is handed on the moment the server took it, so its receipt is
    // fetched and printed while the queue still reads the new cart; the
    // dialog itself closes once that read is in. The kitchen is told just
    // after, so the receipt's request leaves first.
    onSuccess: (answer, input) => {
      paymentRequestIds.paymentSucceeded(cartId);
      completeSale(outcomeOf(input, answer, printChosen.current, quick));
      const plan = kitchenPlan.current;
      if (plan) kitchenStep.current?.report(plan, answer);
    },
  });
  const send = mutation.mutateAsync;
  const call = useCallback(
    ({ override, ...input }: ProcessPaymentInput & { override?: SupervisorOverride }) =>
      send(override ? { ...input, creditOverride: override } : input),
    [send],
  );
  const guard = useApprovalGuard<ProcessPaymentInput, PaymentAnswer>(call, { ownRefusals: creditRefusals() });
  const run = guard.run;

  const pay = useCallback(
    async (body: PaymentBody, print: boolean) => {
      if (sending.current) return false;
      sending.current = true;
      printChosen.current = print;
      setPressed(print);
      setFailure(null);
      try {
        const plan = kitchen?.plan() ?? null;
        kitchenPlan.current = plan;
        const input: ProcessPaymentInput = { ...body, clientRequestId: paymentRequestIds.forCart(cartId) };
        if (plan?.ask) input.kitchen = plan.ask;
        await run(input);
        onSent();
        return true;
      } catch (error) {
        // Without the supervisor's approval nothing was taken; the cashier takes the money another way.
        if (!isApprovalDismissed(error)) setFailure(paymentFailureText(error));
        return false;
      } finally {
        sending.current = false;
        setPressed(null);
      }
    },
    [run, cartId, onSent, kitchen],
  );
  return { pay, inFlight: pressed !== null, pressed, failure, approval: guard.dialog };
}
