// "Void" on the cart panel: after the cashier confirms, the whole order is
// cleared through the approval guard, whose dialog then always speaks of the
// kitchen (a server asks for approval here when fired lines would go).
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { Cart } from "../../../contract/server";
import { approvalHeadline, isApprovalDismissed, useApprovalGuard } from "../approval/approval-guard";
import { ChooserDialog } from "../choosers/chooser-dialog";
import { usePage } from "../session/page-objects";
import { useTillSession } from "../session/till-session";
import { useCartMutation } from "../till-cart/cart-queue";
import { amountText } from "../till-core";
import { failureText } from "../sale/use-cart";
import { liraRateOf } from "./discount-calls";

export function VoidOrder({ cart }: { cart: Cart }) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const registerId = useTillSession((state) => state.registerId);
  const clear = useCartMutation("pos.cart.clear", (input: { registerId: string }) => server.pos.cart.clear.mutate(input), {
    meta: { ownsErrors: true },
  });
  const guard = useApprovalGuard((input: { registerId: string }) => clear.mutateAsync(input), {
    headline: approvalHeadline("SUPERVISOR_APPROVAL_REQUIRED"),
  });
  const [asking, setAsking] = useState(false);
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const count = cart.items.length;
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
      close();
    } catch (error) {
      if (isApprovalDismissed(error)) close();
      else setFailure(failureText(error));
    } finally {
      setBusy(false);
    }
  };
  const total = liraRateOf(cart) !== null ? amountText(cart.totalLbp, "LBP") : amountText(cart.totalUsd, "USD");
  return (
    <>
      <button type="button" className="cart-action" disabled={count === 0 || !registerId} onClick={() => setAsking(true)}>
        {t("voidOrder.button")}
      </button>
      {asking && !guard.pending ? (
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
      {guard.dialog}
    </>
  );
}
