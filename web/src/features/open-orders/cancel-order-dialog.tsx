// Cancelling a held order: an optional reason, then the request through the
// supervisor's approval, which the server asks for when the kitchen already
// has lines of the order. Whatever the outcome the lists are read again; a
// refusal other than the approval's shows its message and ends the dialog.
import { useId, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { CANCEL_REASON_MAX, cancelReason, type HeldOrder } from "../../domain/till-core/open-orders";
import { isApprovalDismissed, useApprovalGuard, type SupervisorOverride } from "../../platform/approval/approval-guard";
import { ChooserDialog } from "../../platform/dialogs/chooser-dialog";
import { toast } from "../../platform/notify/toast-store";
import { usePage } from "../../platform/session/page-objects";
import { useReloadOpenOrders, useShowOrderFailure } from "../../platform/till-cart/order-actions";

interface DiscardInput {
  registerId: string;
  cartId: string;
  reason?: string;
  override?: SupervisorOverride;
}

export function CancelOrderDialog({ registerId, order, onClose }: { registerId: string; order: HeldOrder; onClose: () => void }) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const reload = useReloadOpenOrders();
  const showFailure = useShowOrderFailure();
  const guard = useApprovalGuard((input: DiscardInput) => server.pos.cart.discardHeld.mutate(input));
  const [typed, setTyped] = useState("");
  const [sending, setSending] = useState(false);
  // Two presses in one moment cancel once.
  const sent = useRef(false);
  const fieldId = useId();

  const confirm = () => {
    if (sent.current) return;
    sent.current = true;
    setSending(true);
    const reason = cancelReason(typed);
    guard
      .run({ registerId, cartId: order.cartId, ...(reason ? { reason } : {}) })
      .then(
        () => {
          toast.success(t("heldOrdersScreen.cancelled"));
          onClose();
        },
        (error: unknown) => {
          if (isApprovalDismissed(error)) {
            sent.current = false;
            setSending(false);
            return;
          }
          showFailure(error, t("heldOrdersScreen.cancelFailed"));
          onClose();
        },
      )
      .finally(() => void reload(registerId));
  };

  return (
    <>
      <ChooserDialog
        title={t("heldOrdersScreen.cancelTitle")}
        onClose={onClose}
        footer={
          <div className="held-cancel-actions">
            <button type="button" onClick={onClose}>
              {t("heldOrdersScreen.keepIt")}
            </button>
            <button type="button" className="held-cancel-confirm" disabled={sending} onClick={confirm}>
              {t("heldOrdersScreen.cancelOrder")}
            </button>
          </div>
        }
      >
        <p className="held-cancel-text">{t("heldOrdersScreen.cancelText")}</p>
        <label className="held-cancel-field" htmlFor={fieldId}>
          {t("heldOrdersScreen.reasonLabel")}
        </label>
        <textarea
          id={fieldId}
          className="held-cancel-reason"
          data-autofocus
          rows={3}
          maxLength={CANCEL_REASON_MAX}
          placeholder={t("heldOrdersScreen.reasonPlaceholder")}
          value={typed}
          onChange={(event) => setTyped(event.target.value)}
        />
      </ChooserDialog>
      {guard.dialog}
    </>
  );
}
