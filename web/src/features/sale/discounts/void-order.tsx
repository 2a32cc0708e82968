// Discarding the whole order: the cart cleared in the till's queue through
// the approval guard, whose dialog then always speaks of the kitchen (a
// server asks for approval here when fired lines would go). "Void" on the
// cart panel asks the cashier first; so do the sale screen's New Sale and
// the till's Ctrl+Backspace, through the same hooks.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { Cart } from "../../../../../contract/server";
import {
  approvalHeadline,
  isApprovalDismissed,
  useApprovalGuard,
  type SupervisorOverride,
} from "../../../platform/approval/approval-guard";
import { ChooserDialog } from "../../../platform/dialogs/chooser-dialog";
import { usePage } from "../../../platform/session/page-objects";
import { useTillSession } from "../../../platform/session/till-session";
import { useCartMutation } from "../../../platform/till-cart/cart-queue";
import { amountText } from "../../../domain/till-core";
import { failureText } from "../use-cart";
import { liraRateOf } from "./discount-calls";

/** The order cleared through the approval guard; `clearing` while the clear is on its way. */
export function useGuardedCartClear() {
  const { server } = usePage();
  const clear = useCartMutation(
    "pos.cart.clear",
    (input: { registerId: string; override?: SupervisorOverride }) => server.pos.cart.clear.mutate(input),
    { meta: { ownsErrors: true } },
  );
  const guard = useApprovalGuard((input: { registerId: string; override?: SupervisorOverride }) => clear.mutateAsync(input), {
    headline: approvalHeadline("SUPERVISOR_APPROVAL_REQUIRED"),
  });
  return { guard, clearing: clear.isPending };
}

/**
 * The question before the order is discarded: open while `asking`, sending
 * once however often it is pressed, then `afterClear` (what else a fresh
 * start resets). A dismissed approval closes the question; any other
 * failure stays in it for the cashier to read.
 */
export function useDiscardQuestion(registerId: string | null, afterClear: () => Promise<unknown> = async () => {}) {
  const { guard } = useGuardedCartClear();
  const [asking, setAsking] = useState(false);
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const close = () => {
    setAsking(false);
    setFailure(null);
  };
  const discard = async () => {
    if (!registerId || busy) return;
    setBusy(true);
    setFailure(null);
    try {
      await guard.run({ registerId });
      await afterClear();
      close();
    } catch (error) {
      if (isApprovalDismissed(error)) close();
      else setFailure(failureText(error));
    } finally {
      setBusy(false);
    }
  };
  return { asking: asking && !guard.pending, ask: () => setAsking(true), close, discard, busy, failure, approval: guard.dialog };
}

export function VoidOrder({ cart }: { cart: Cart }) {
  const { t } = useTranslation("pos");
  const registerId = useTillSession((state) => state.registerId);
  const { asking, ask, close, discard, busy, failure, approval } = useDiscardQuestion(registerId);
  const count = cart.items.length;
  const total = liraRateOf(cart) !== null ? amountText(cart.totalLbp, "LBP") : amountText(cart.totalUsd, "USD");
  return (
    <>
      <button type="button" className="cart-action" disabled={count === 0 || !registerId} onClick={ask}>
        {t("voidOrder.button")}
      </button>
      {asking ? (
        <ChooserDialog
          title={t("voidOrder.title")}
          onClose={close}
          footer={
            <>
              <button type="button" className="chooser-secondary" data-autofocus onClick={close}>
                {t("voidOrder.keep")}
              </button>
              <button type="button" className="chooser-primary discount-danger" disabled={busy} onClick={() => void discard()}>
                {busy ? t("voidOrder.discarding") : t("voidOrder.discard")}
              </button>
            </>
          }
        >
          <p>{count === 1 ? t("voidOrder.one", { total }) : t("voidOrder.many", { count, total })}</p>
          {failure ? (
            <p className="chooser-error" role="alert">
              {t("voidOrder.failed")}: {failure}
            </p>
          ) : null}
        </ChooserDialog>
      ) : null}
      {approval}
    </>
  );
}
