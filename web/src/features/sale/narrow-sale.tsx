// The sale screen on a narrow screen (under 768 px wide): the catalogue takes
// the whole width under a bar with the order type and category choosers, a
// summary floats at its foot with the order's count, total and Checkout, and
// the cart panel opens over it as a bottom sheet.
import { useSyncExternalStore, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { Cart } from "../../../../contract/server";
import { useModalDialog } from "../../platform/dialogs/chooser-dialog";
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

export interface BarChoice {
  key: string;
  label: string;
}

/** The bar above the products: the order type and the category (the deals among them) as drop-downs, then the catalogue's other switches. */
export function NarrowSaleBar({
  orderType,
  choices,
  chosen,
  onChoose,
  children,
}: {
  orderType: ReactNode;
  choices: readonly BarChoice[];
  chosen: string;
  onChoose: (key: string) => void;
  children?: ReactNode;
}) {
  const { t } = useTranslation("pos");
  return (
    <div className="sale-narrow-bar" role="toolbar" aria-label={t("sale.narrow.bar")}>
      {orderType}
      <select
        className="sale-category-select"
        aria-label={t("sale.narrow.category")}
        value={chosen}
        onChange={(event) => onChoose(event.target.value)}
      >
        {choices.map((choice) => (
          <option key={choice.key} value={choice.key}>
            {choice.label}
          </option>
        ))}
      </select>
      {children}
    </div>
  );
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
