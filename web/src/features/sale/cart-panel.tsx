// The cart half of the sale screen: the item count and the last line added,
// the lines with the pending additions under them ("Adding…"), the place of
// the order's details (order type, customer, employee), the order's name,
// and the totals with the buttons that take the order further.
import { ReceiptText } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from "react";
import { useTranslation } from "react-i18next";
import type { Cart, CartItem } from "../../../../contract/server";
import { isEmployeeLine, useMayDiscount } from "./discounts/discount-calls";
import { OrderDiscountButton } from "./discounts/line-price";
import { VoidOrder } from "./discounts/void-order";
import { useBusinessFormat } from "../../platform/format/currency-config";
import { amountText, cartRowLayout, lineCurrencyLabels } from "../../domain/till-core";
import { cashRoundedTotalLbp, DEFAULT_CASH_ROUNDING, usdValueOfLiraTotal } from "../../../../contract/rules/cash-rounding";
import { liraFeaturesOffered, type Currency } from "../../../../contract/rules/currency";
import { toast } from "../../platform/notify/toast-store";
import { offer } from "../../platform/bus/bus";
import { useBusHandler } from "../../platform/bus/use-bus";
import { CartLine, type LineHandlers } from "./cart-line";
import { noteTarget, useCartKeyboard } from "./cart-keys";
import { ContextMenu, useContextMenu, type MenuEntry } from "../../platform/lib/context-menu";
import type { PendingAddition } from "./use-cart";
import { useSalePrefs } from "./sale-prefs";
import { useLineCurrency } from "./line-currency";
import { exchangeDue } from "./exchange-due";
import { useTillSession } from "../../platform/session/till-session";

const HIGHLIGHT_MS = 600;

export interface CartPanelProps {
  cart: Cart | undefined;
  loading: boolean;
  pending: PendingAddition[];
  handlers: LineHandlers;
  onCheckout: (mode: "pay" | "quick") => void;
  onPrintBill: () => void;
  onRename: (label: string | null) => void;
  /** The order's details (order type, customer, employee sale), drawn by their own components. */
  orderDetails?: ReactNode;
  /** Lets the sale screen move the focus into the cart from outside it (the arrow keys). */
  cartEntry?: RefObject<((key: "ArrowDown" | "ArrowUp") => void) | null>;
}

/** The lines whose quantity grew since the last answer, and the one added last. */
function useGrowth(items: CartItem[]) {
  const before = useRef(new Map<string, number>());
  const [grown, setGrown] = useState<Set<string>>(new Set());
  const [lastAdded, setLastAdded] = useState<CartItem | null>(null);
  useEffect(() => {
    const next = new Set<string>();
    let last: CartItem | null = null;
    for (const item of items) {
      const old = before.current.get(item.itemId);
      if (old === undefined || item.quantity > old) {
        next.add(item.itemId);
        last = item;
      }
    }
    const first = before.current.size === 0;
    before.current = new Map(items.map((item) => [item.itemId, item.quantity]));
    if (items.length === 0) setLastAdded(null);
    if (first || next.size === 0) return;
    setGrown(next);
    setLastAdded(last);
    const timer = window.setTimeout(() => setGrown(new Set()), HIGHLIGHT_MS);
    return () => window.clearTimeout(timer);
  }, [items]);
  return { grown, lastAdded };
}

export function CartPanel({
  cart,
  loading,
  pending,
  handlers,
  onCheckout,
  onPrintBill,
  onRename,
  orderDetails,
  cartEntry,
}: CartPanelProps) {
  const { t } = useTranslation("pos");
  const items = useMemo(() => cart?.items ?? [], [cart]);
  const liraPriced = isLiraPriced(cart);
  const { grown, lastAdded } = useGrowth(items);
  const keys = useCartKeyboard(items, handlers);
  const lineMenu = useContextMenu();
  const openMenu = lineMenu.open;
  const mayDiscount = useMayDiscount();
  const onMenu = useCallback(
    (item: CartItem, at: { x: number; y: number }) =>
      openMenu({ ...at, entries: lineMenuEntries(item, handlers, t, mayDiscount && !isEmployeeLine(item)) }),
    [openMenu, handlers, t, mayDiscount],
  );
  useEffect(() => {
    if (cartEntry) cartEntry.current = keys.enterFrom;
  });
  // Ctrl+Shift+N: the note goes on the line the cashier is on.
  useBusHandler("pos:edit-line-note", () => {
    const target = noteTarget(items, keys.selection);
    if (target.kind === "line") handlers.editNote(target.item);
    else toast.warning(t(target.key));
  });
  const count = items.length;
  const selected = keys.selection.selected;
  const { cartDensity, setCartDensity } = useSalePrefs();
  const businessCurrency = useBusinessFormat((state) => state.currency);
  const rate = cart?.exchangeRateUsdToLbp ?? 0;
  const chosenLine = useLineCurrency((state) => state.line);
  const lineCurrency = liraFeaturesOffered(businessCurrency, true) && rate > 0 ? chosenLine : "primary";
  const panelWidth = usePanelWidth();
  const rowLayout = cartRowLayout(
    panelWidth.width ?? 0,
    liraPriced,
    items.some((item) => item.availablePacks.length > 0 || item.packName !== null),
  );
  return (
    <section ref={panelWidth.ref} className="cart-panel" aria-label={t("sale.cart.label")}>
      <header className="cart-header">
        <h2 className="cart-count">{t("sale.cart.items", { count })}</h2>
        {lastAdded ? <p className="cart-last">{t("sale.cart.lastAdded", { name: lastAddedName(lastAdded) })}</p> : null}
        <button
          type="button"
          className="cart-density"
          aria-pressed={cartDensity === "compact"}
          title={t(cartDensity === "compact" ? "sale.cart.densityToDetailed" : "sale.cart.densityToCompact")}
          onClick={() => setCartDensity(cartDensity === "compact" ? "detailed" : "compact")}
        >
          {t("sale.cart.densityCompact")}
        </button>
      </header>
      {/* The lines come first: the order's name, type and customer follow them in the same scroll, so that on a
          short screen they give way to the lines rather than push them out of sight. */}
      <div className="cart-body">
        {loading && !cart ? <p className="cart-empty">{t("sale.cart.loading")}</p> : null}
        {selected.length > 0 ? (
          <div className="cart-selection-bar" role="toolbar" aria-label={t("sale.cart.selectionBar")}>
            <span>{t("sale.cart.selected", { count: selected.length })}</span>
            <button type="button" className="cart-action" onClick={keys.clear}>
              {t("sale.cart.clearSelection")}
            </button>
            <button
              type="button"
              className="cart-action cart-action-danger"
              onClick={() => {
                handlers.removeMany(items.filter((item) => selected.includes(item.itemId)));
                keys.clear();
              }}
            >
              {t("sale.cart.deleteSelected")}
            </button>
          </div>
        ) : null}
        <ul
          ref={keys.listRef}
          className="cart-lines"
          data-row-layout={panelWidth.width === null ? undefined : rowLayout}
          aria-label={t("sale.cart.lines")}
          role="listbox"
          aria-multiselectable="true"
          tabIndex={items.length > 0 && keys.selection.focused === null ? 0 : -1}
          onKeyDown={keys.onKeyDown}
        >
          {items.map((item) => (
            <CartLine
              key={item.itemId}
              item={item}
              liraPriced={liraPriced}
              density={cartDensity}
              lineCurrency={lineCurrency}
              rate={rate}
              highlighted={grown.has(item.itemId)}
              handlers={handlers}
              focused={keys.selection.focused === item.itemId}
              selected={selected.includes(item.itemId)}
              typed={keys.typed?.itemId === item.itemId ? keys.typed : null}
              onFocusLine={keys.onLineFocus}
              onMenu={onMenu}
            />
          ))}
          {pending.map((line, i) => (
            <li key={`pending-${i}`} className="cart-line cart-line-pending" aria-busy="true">
              <span className="cart-line-name">{line.name ?? t("sale.cart.pendingItem")}</span>
              <span className="cart-line-meta">× {line.quantity}</span>
              <span className="cart-line-meta">{t("sale.cart.adding")}</span>
            </li>
          ))}
        </ul>
        {cart && count === 0 && pending.length === 0 ? <p className="cart-empty">{t("sale.cart.empty")}</p> : null}
        {cart ? <OrderName key={cart.cartId} label={cart.label} onRename={onRename} /> : null}
        {orderDetails ? <div className="cart-order-details">{orderDetails}</div> : null}
      </div>
      {count > 0 ? <p className="cart-hint">{t("sale.cart.hint")}</p> : null}
      {lineMenu.menu ? <ContextMenu menu={lineMenu.menu} label={t("sale.cart.lineMenu")} onClose={lineMenu.close} /> : null}
      {cart ? <Totals cart={cart} liraPriced={liraPriced} /> : null}
      <div className="cart-actions">
        {cart ? <VoidOrder cart={cart} /> : null}
        <button type="button" className="cart-action" disabled={count === 0} onClick={onPrintBill} title={t("sale.cart.printBillTitle")}>
          {t("sale.cart.printBill")}
        </button>
        {/* A delivery goes through its details and payment; exact cash at once would skip them. */}
        {cart?.orderType === "delivery" ? null : (
          <button
            type="button"
            className="cart-action"
            disabled={count === 0}
            onClick={() => onCheckout("quick")}
            title={t("sale.cart.quickCashTitle")}
          >
            {t("sale.cart.quickCash")}
          </button>
        )}
        <div className="cart-pay-row">
          <button
            type="button"
            className="cart-action cart-last-receipt"
            onClick={() => offer("pos:print-last-receipt")}
            aria-label={t("sale.cart.printLastReceipt")}
            title={t("sale.cart.printLastReceiptTitle")}
          >
            <ReceiptText size={20} aria-hidden="true" />
          </button>
          <button
            type="button"
            className="cart-action cart-checkout"
            disabled={count === 0}
            onClick={() => onCheckout("pay")}
            title={t("sale.cart.checkoutTitle")}
          >
            {t("sale.cart.checkout")}
          </button>
        </div>
      </div>
    </section>
  );
}

/** The panel's width as drawn, which decides how a line lays out its parts. */
function usePanelWidth() {
  const ref = useRef<HTMLElement>(null);
  const [width, setWidth] = useState<number | null>(null);
  useEffect(() => {
    const panel = ref.current;
    if (!panel || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(([entry]) => {
      if (entry) setWidth(Math.round(entry.contentRect.width));
    });
    observer.observe(panel);
    return () => observer.disconnect();
  }, []);
  return { ref, width };
}

/** What a line's right click offers; the discount entries are the discount controls' own. */
function lineMenuEntries(item: CartItem, handlers: LineHandlers, t: (key: string) => string, mayDiscount: boolean): MenuEntry[] {
  const weighted = item.productType === "weighted";
  const entries: MenuEntry[] = [
    weighted
      ? { label: t("sale.cart.menu.editWeight"), run: () => handlers.editWeight(item) }
      : { label: t("sale.cart.menu.editQuantity"), run: () => handlers.increment(item) },
  ];
  if (item.hasModifiers && item.firedQuantity === 0)
    entries.push({ label: t("sale.cart.menu.editOptions"), run: () => handlers.editOptions(item) });
  entries.push({ label: item.note ? t("sale.cart.editNote") : t("sale.cart.addNote"), run: () => handlers.editNote(item) });
  if (mayDiscount) {
    entries.push({ label: t("discount.lineButton"), run: () => offer("pos:apply-discount", { itemIds: [item.itemId] }) });
    if (Number(item.discountAmount) > 0 || Number(item.discountAmountLbp ?? 0) > 0)
      entries.push({ label: t("discount.remove"), run: () => handlers.removeDiscount(item) });
  }
  entries.push({ label: t("sale.cart.removeItem"), run: () => handlers.remove(item) });
  return entries;
}

function lastAddedName(item: CartItem): string {
  return [item.productName, ...Object.values(item.variantAttributes ?? {}), item.packName].filter(Boolean).join(" · ");
}

function OrderName({ label, onRename }: { label: string | null; onRename: (label: string | null) => void }) {
  const { t } = useTranslation("pos");
  const [text, setText] = useState(label ?? "");
  useEffect(() => setText(label ?? ""), [label]);
  const save = () => {
    const trimmed = text.trim();
    if (trimmed !== (label ?? "")) onRename(trimmed === "" ? null : trimmed);
  };
  return (
    <input
      className="cart-order-name"
      placeholder={t("sale.cart.nameOrder")}
      aria-label={t("sale.cart.nameOrder")}
      maxLength={80}
      value={text}
      onChange={(event) => setText(event.target.value)}
      onBlur={save}
      onKeyDown={(event) => {
        if (event.key === "Enter") save();
        if (event.key === "Escape") setText(label ?? "");
      }}
    />
  );
}

export const isLiraPriced = (cart: Cart | undefined) => cart?.priceCurrency === "LBP" && (cart?.exchangeRateUsdToLbp ?? 0) > 0;

/** The order's total as the cashier reads it: the cart's own currency first, the other one (when offered) second. */
function useTotalFigures(cart: Cart) {
  const currency = useBusinessFormat((state) => state.currency);
  const rate = cart.exchangeRateUsdToLbp;
  const liraOffered = liraFeaturesOffered(currency, true) && rate > 0;
  const totalUsd = Number(cart.totalUsd);
  const totalLbp = Number(cart.totalLbp);
  const lira = cashRoundedTotalLbp(totalUsd, totalLbp, rate, cart.priceCurrency, DEFAULT_CASH_ROUNDING, liraOffered);
  const dollars = usdValueOfLiraTotal(totalUsd, totalLbp, rate, cart.priceCurrency);
  return { lira, dollars, liraOffered, rate };
}

/**
 * The order's total as the cashier reads it: lira first on a lira-priced cart
 * unless the lines are in dollars, dollars first on a dollar cart unless the
 * lines are in lira; the other figure (when offered) under it.
 */
export function useShownTotal(cart: Cart): { main: string; second: string | null; secondLabel: Currency; liraFirst: boolean } {
  const { lira, dollars, liraOffered } = useTotalFigures(cart);
  const chosen = useLineCurrency((state) => state.line);
  const line = liraOffered ? chosen : "primary";
  const liraFirst = isLiraPriced(cart) ? line !== "secondary" : line === "secondary";
  if (liraFirst) return { main: amountText(lira, "LBP"), second: amountText(dollars, "USD"), secondLabel: "USD", liraFirst };
  const second = liraOffered || isLiraPriced(cart) ? amountText(lira, "LBP") : null;
  return { main: amountText(dollars, "USD"), second, secondLabel: "LBP", liraFirst };
}

/** What the dollar value of the lira total differs from the server's dollar total, in whole cents. */
function roundingCents(dollars: number, totalUsd: string): number {
  return Math.round(dollars * 100) - Math.round(Number(totalUsd) * 100);
}

function Totals({ cart, liraPriced }: { cart: Cart; liraPriced: boolean }) {
  const { t } = useTranslation("pos");
  const { main, second, secondLabel, liraFirst } = useShownTotal(cart);
  const figures = useTotalFigures(cart);
  const line = useLineCurrency((state) => state.line);
  const setLine = useLineCurrency((state) => state.setLine);
  const labels = lineCurrencyLabels(liraPriced);
  const credit = useTillSession((state) => state.exchangeCredit);
  const due = credit ? exchangeDue(credit, { liraPriced, dollars: figures.dollars, liraRounded: figures.lira, rate: figures.rate }) : null;
  const subtotal = liraPriced ? amountText(cart.subtotalLbp, "LBP") : amountText(cart.subtotalUsd, "USD");
  const discount = liraPriced ? Number(cart.discountTotalLbp) : Number(cart.discountTotalUsd);
  const fee = liraPriced ? Number(cart.deliveryFeeLbp) : Number(cart.deliveryFeeUsd);
  const waived = liraPriced ? Number(cart.deliveryFeeWaivedLbp) : Number(cart.deliveryFeeWaivedUsd);
  const cur = liraPriced ? "LBP" : "USD";
  const over = liraPriced ? cart.deliveryFreeOverLbp : cart.deliveryFreeOverUsd;
  return (
    <dl className="cart-totals">
      <div className="cart-total-row">
        <dt>
          {t("sale.totals.subtotal")}
          <OrderDiscountButton items={cart.items} />
        </dt>
        <dd>{subtotal}</dd>
      </div>
      {discount > 0 ? (
        <div className="cart-total-row">
          <dt>{t("sale.totals.discount")}</dt>
          <dd>{amountText(discount, cur, "-")}</dd>
        </div>
      ) : null}
      {fee > 0 || waived > 0 ? (
        <div className="cart-total-row">
          <dt>{t("sale.totals.deliveryFee")}</dt>
          <dd>{waived > 0 ? t("sale.totals.freeOver", { amount: amountText(over ?? 0, cur) }) : amountText(fee, cur)}</dd>
        </div>
      ) : null}
      <div className="cart-total-row cart-total-main">
        <dt>
          {t("sale.totals.total")}
          {figures.liraOffered ? (
            <span
              className="cart-line-currency"
              role="radiogroup"
              aria-label={t("sale.totals.lineCurrency")}
              title={t("sale.totals.lineCurrencyTitle")}
            >
              {(["primary", "secondary"] as const).map((position) => (
                <button key={position} type="button" role="radio" aria-checked={line === position} onClick={() => setLine(position)}>
                  {labels[position]}
                </button>
              ))}
            </span>
          ) : null}
        </dt>
        <dd data-total>{main}</dd>
      </div>
      {second ? (
        <div className="cart-total-row cart-total-second">
          <dt>{secondLabel}</dt>
          <dd>{second}</dd>
        </div>
      ) : null}
      {liraPriced && !liraFirst && !credit && roundingCents(figures.dollars, cart.totalUsd) !== 0 ? (
        <div className="cart-total-row cart-total-second">
          <dt>{t("sale.totals.rounding")}</dt>
          <dd>{amountText(roundingCents(figures.dollars, cart.totalUsd) / 100, "USD", "auto")}</dd>
        </div>
      ) : null}
      {due ? (
        <>
          <div className="cart-total-row cart-total-credit">
            <dt>{t("sale.totals.exchangeCredit")}</dt>
            <dd>{amountText(due.credit, due.currency, "-")}</dd>
          </div>
          <div className="cart-total-row cart-total-main">
            <dt>{t(due.kind === "due" ? "sale.totals.amountDue" : "sale.totals.refundDue")}</dt>
            <dd>{amountText(due.amount, due.currency)}</dd>
          </div>
        </>
      ) : null}
    </dl>
  );
}
