// The sale screen on a narrow screen (under 768 px wide): the catalogue takes
// the whole width, a summary floats at its foot with the order's count,
// total and Checkout, and the cart panel opens over it as a bottom sheet.
import { useSyncExternalStore, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { Cart } from "../../../contract/server";
import { useModalDialog } from "../choosers/chooser-dialog";
import { useShownTotal } from "./cart-panel";

const NARROW = "(max-width: 767px)";

function subscribe(onChange: () => void): () => void {
  const query = window.matchMedia(NARROW);
  query.addEventListener("change", onChange);
  return () => query.removeEventListener("change", onChange);
}

export function useNarrowScreen(): boolean {
  return useSyncExternalStore(subscribe, () => window.matchMedia(NARROW).matches);
}

export function CartSummary({ cart, onOpen, onCheckout }: { cart: Cart; onOpen: () => void; onCheckout: () => void }) {
  const { t } = useTranslation("pos");
  const { main } = useShownTotal(cart);
  const count = cart.items.length;
  return (
    <div className="sale-summary">
      <button type="button" className="sale-summary-open" aria-haspopup="dialog" onClick={onOpen}>
        {count === 0 ? (
          <span>{t("sale.narrow.empty")}</span>
        ) : (
          <>
            <span>{t("sale.cart.items", { count })}</span>
            <strong data-total>{main}</strong>
          </>
        )}
      </button>
      <button type="button" className="sale-summary-checkout" disabled={count === 0} onClick={onCheckout}>
        {t("sale.cart.checkout")}
      </button>
    </div>
  );
}

/** The cart panel in a sheet from the foot of the screen; Escape, "Close" or a press beside it closes it. */
export function CartSheet({ onClose, children }: { onClose: () => void; children: ReactNode }) {
  const { t } = useTranslation("pos");
  const ref = useModalDialog(onClose);
  return (
    <dialog
      ref={ref}
      className="cart-sheet"
      aria-label={t("sale.narrow.cart")}
      onClick={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <header className="cart-sheet-head">
        <h2>{t("sale.narrow.cart")}</h2>
        <button type="button" className="chooser-secondary" onClick={onClose}>
          {t("sale.narrow.close")}
        </button>
      </header>
      {children}
    </dialog>
  );
}
