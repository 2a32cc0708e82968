// A cart line's total, which a person who may discount clicks to type the
// price the line should come to: the till turns it into a fixed discount
// sent through the approval guard, or takes the line's discount off when the
// price is back at the gross. Beside a discounted total a small "x" takes
// the discount off; beside every total a button opens the line's dialog.
import { Percent } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { CartItem, LineDiscountInput } from "../../../../../contract/server";
import { isApprovalDismissed, useApprovalGuard } from "../../../platform/approval/approval-guard";
import { toast } from "../../../platform/notify/toast-store";
import { failureText } from "../use-cart";
import { useTillSession } from "../../../platform/session/till-session";
import { offer } from "../../../platform/bus/bus";
import { amountText, lineFigures, linePriceChange } from "../../../domain/till-core";
import { discountLineOf, isEmployeeLine, useCartLiraRate, useDiscountCalls, useMayDiscount } from "./discount-calls";
import "./discounts.css";

type Sent = { registerId: string; variantId: string; itemId: string } & Omit<LineDiscountInput, "override">;

/**
 * `shown`: the line in the other currency the cashier chose for the lines,
 * read only there (a price is typed against the cart's own figures).
 */
export function LinePrice({
  item,
  shown,
}: {
  item: CartItem;
  shown?: { gross: string; total: string; discounted: boolean; currency: "USD" | "LBP" } | null;
}) {
  const { t } = useTranslation("pos");
  const may = useMayDiscount() && !isEmployeeLine(item);
  const registerId = useTillSession((state) => state.registerId);
  const liraRate = useCartLiraRate();
  const { applyLine, removeLine } = useDiscountCalls();
  const guard = useApprovalGuard((input: Sent) => applyLine.mutateAsync(input));
  const [editing, setEditing] = useState<string | null>(null);
  const [warning, setWarning] = useState<string | null>(null);
  const figures = lineFigures(item, liraRate !== null);
  const own = (
    <>
      {figures.discounted ? <s className="cart-line-gross">{amountText(figures.gross, figures.currency)}</s> : null}
      {amountText(figures.total, figures.currency)}
    </>
  );
  if (shown)
    return (
      <span className="cart-line-total">
        {shown.discounted ? <s className="cart-line-gross">{amountText(shown.gross, shown.currency)}</s> : null}
        {amountText(shown.total, shown.currency)}
      </span>
    );
  if (!may || !registerId) return <span className="cart-line-total">{own}</span>;
  const onLine = { registerId, variantId: item.variantId, itemId: item.itemId };
  const failed = (error: unknown) => {
    if (!isApprovalDismissed(error)) toast.error(t("discount.failed"), failureText(error));
  };
  const remove = () => removeLine.mutateAsync(onLine).catch(failed);
  const stop = () => {
    setEditing(null);
    setWarning(null);
  };
  const commit = () => {
    if (editing === null) return;
    const change = linePriceChange(discountLineOf(item, liraRate), Number(figures.total), figures.discounted, editing);
    if (change.kind === "refuse") {
      setWarning(t(`discount.problem.${change.problem}`, { gross: amountText(figures.gross, figures.currency) }));
      return;
    }
    stop();
    if (change.kind === "remove") void remove();
    if (change.kind === "fixed") guard.run({ ...onLine, ...change.request }).catch(failed);
  };
  const opening = liraRate !== null ? String(Math.round(Number(figures.total))) : Number(figures.total).toFixed(2);
  return (
    <span className="cart-line-total discount-line-total">
      {editing === null ? (
        <button type="button" className="discount-line-price" title={t("discount.setPrice")} onClick={() => setEditing(opening)}>
          {own}
        </button>
      ) : (
        <input
          className="discount-line-input"
          inputMode="decimal"
          autoFocus
          aria-label={t("discount.linePrice", { name: item.productName })}
          aria-invalid={warning !== null}
          value={editing}
          onChange={(event) => {
            setWarning(null);
            setEditing(event.target.value);
          }}
          onKeyDown={(event) => {
            if (event.key === "Enter") commit();
            if (event.key === "Escape") {
              event.stopPropagation();
              stop();
            }
          }}
          onBlur={() => (warning ? stop() : commit())}
        />
      )}
      {figures.discounted && editing === null ? (
        <button
          type="button"
          className="discount-remove"
          aria-label={t("discount.removeShort")}
          title={t("discount.remove")}
          onClick={() => void remove()}
        >
          ×
        </button>
      ) : null}
      {warning ? (
        <span className="cart-quantity-warning" role="alert">
          {warning}
        </span>
      ) : null}
      {guard.dialog}
    </span>
  );
}

/** The line's button that opens its discount dialog. */
export function LineDiscountButton({ item }: { item: CartItem }) {
  const { t } = useTranslation("pos");
  const may = useMayDiscount() && !isEmployeeLine(item);
  if (!may) return null;
  return (
    <button
      type="button"
      className="cart-icon-button"
      aria-label={t("discount.lineButton")}
      title={t("discount.lineButton")}
      onClick={() => offer("pos:apply-discount", { itemIds: [item.itemId] })}
    >
      <Percent size={16} aria-hidden="true" />
    </button>
  );
}

/** The totals' "Discount" button: the whole order. */
export function OrderDiscountButton({ items }: { items: CartItem[] }) {
  const { t } = useTranslation("pos");
  const may = useMayDiscount();
  if (!may) return null;
  return (
    <button
      type="button"
      className="discount-order-button"
      disabled={items.length === 0}
      title={t("discount.orderButtonTitle")}
      onClick={() => offer("pos:apply-discount", { itemIds: items.map((item) => item.itemId) })}
    >
      {t("discount.orderButton")}
    </button>
  );
}
