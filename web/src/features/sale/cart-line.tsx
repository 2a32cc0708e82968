// One line of the cart panel: the product with its variant and options, its
// unit price, its total (the gross struck through when discounted), the pack
// choice, the quantity control and the note button. Memoised, so a change to
// one line repaints only that line.
import { ChevronDown, ChevronUp, NotebookPen, Trash2 } from "lucide-react";
import { memo, useEffect, useRef, useState, type KeyboardEvent } from "react";
import { menuPoint } from "../../platform/lib/context-menu";
import { useTranslation } from "react-i18next";
import type { CartItem } from "../../../../contract/server";
import { LineDiscountButton, LinePrice } from "./discounts/line-price";
import {
  amountText,
  cleanQuantityText,
  commitQuantity,
  formatQuantity,
  quantityPrecision,
  typedDecimalsAllowed,
} from "../../domain/till-core";
import { LineDetails } from "./line-details";
import type { CartDensity } from "./sale-prefs";
import { shownLine } from "./line-currency";
import type { LineCurrency } from "../../domain/till-core";

export interface LineHandlers {
  increment(item: CartItem): void;
  decrement(item: CartItem): void;
  setQuantity(item: CartItem, quantity: number): void;
  changePack(item: CartItem, packConfigId: string | null): void;
  editWeight(item: CartItem): void;
  editNote(item: CartItem): void;
  /** Opens the options chooser on the line's own options. */
  editOptions(item: CartItem): void;
  remove(item: CartItem): void;
  removeMany(items: CartItem[]): void;
  /** The product's details dialog. */
  details(item: CartItem): void;
  removeDiscount(item: CartItem): void;
}

/** How the cart's keyboard sees one line; plain values, so the memo holds for lines that did not change. */
export interface LineFocus {
  focused: boolean;
  selected: boolean;
  /** A digit typed on the focused line, which opens its quantity field; `times` tells two alike apart. */
  typed: { digit: string; times: number } | null;
  onFocusLine(itemId: string): void;
  onMenu(item: CartItem, at: { x: number; y: number }): void;
}

function variantText(item: CartItem): string {
  return Object.values(item.variantAttributes ?? {})
    .filter(Boolean)
    .join(" / ");
}

/** An employee-sale line: its price, and how many went at the normal price once the employee's limit was reached. */
function EmployeeText({ item }: { item: CartItem }) {
  const { t } = useTranslation("pos");
  if (item.employeeQuantity === null || item.employeeQuantity <= 0) return null;
  const price = Number(item.employeeUnitPriceUsd ?? 0);
  const atNormal = Math.round((item.quantity - item.employeeQuantity) * 1000) / 1000;
  return (
    <span className="cart-line-employee">
      {price > 0
        ? t("sale.line.employeePrice", { price: amountText(item.employeeUnitPriceUsd ?? "0", "USD") })
        : t("sale.line.employeeFree")}
      {item.employeeLimitReached && atNormal > 0 ? ` · ${t("sale.line.atNormalPrice", { count: atNormal })}` : ""}
    </span>
  );
}

export const CartLine = memo(function CartLine({
  item,
  liraPriced,
  highlighted,
  handlers,
  density,
  lineCurrency = "primary",
  rate = 0,
  ...focus
}: {
  item: CartItem;
  liraPriced: boolean;
  highlighted: boolean;
  handlers: LineHandlers;
  density: CartDensity;
  /** The currency the cashier chose for the lines, and the cart's rate to show them in it. */
  lineCurrency?: LineCurrency;
  rate?: number;
} & LineFocus) {
  const { t } = useTranslation("pos");
  const [expanded, setExpanded] = useState(false);
  const detailed = density === "detailed";
  const figures = shownLine(item, liraPriced, lineCurrency, rate);
  const unit = figures.unit;
  const weighted = item.productType === "weighted";
  const per = weighted
    ? t("sale.cart.perUom", { uom: item.uomAbbreviation })
    : item.packName && item.packUnitsPerPack
      ? t("sale.cart.perPack", { pack: item.packName, count: item.packUnitsPerPack })
      : t("sale.cart.each");
  const variant = variantText(item);
  // A line just added or grown comes into view, so that its highlight is seen.
  const line = useRef<HTMLLIElement>(null);
  useEffect(() => {
    if (highlighted) line.current?.scrollIntoView?.({ block: "nearest" });
  }, [highlighted]);
  return (
    <li
      ref={line}
      className={["cart-line", highlighted ? "cart-line-new" : "", focus.selected ? "cart-line-selected" : ""].join(" ").trim()}
      data-item-id={item.itemId}
      data-context-menu=""
      aria-label={item.productName}
      aria-selected={focus.selected}
      role="option"
      tabIndex={focus.focused ? 0 : -1}
      onFocus={() => focus.onFocusLine(item.itemId)}
      onContextMenu={(event) => {
        event.preventDefault();
        focus.onMenu(item, menuPoint(event));
      }}
      onKeyDown={(event) => {
        if (event.key === "ContextMenu") {
          event.preventDefault();
          event.stopPropagation();
          focus.onMenu(item, menuPoint(event));
        }
      }}
    >
      <div className="cart-line-main">
        <span className="cart-line-name">
          {item.productName}
          {variant ? <span className="cart-line-variant"> · {variant}</span> : null}
        </span>
        {item.bundleName ? <span className="cart-line-meta">{item.bundleName}</span> : null}
        <EmployeeText item={item} />
        {detailed
          ? item.modifiers.map((m) => (
              <span key={m.optionId} className="cart-line-meta">
                {m.optionName}
                {Number(m.priceAdjustmentUsd) !== 0 ? ` ${amountText(m.priceAdjustmentUsd, "USD", "auto")}` : ""}
              </span>
            ))
          : null}
        {item.note ? <span className="cart-line-note">{item.note}</span> : null}
        <span className="cart-line-meta">
          {detailed && item.variantSku ? (
            <>
              <bdi className="cart-line-sku">{item.variantSku}</bdi> ·{" "}
            </>
          ) : null}
          <bdi dir="ltr">{amountText(unit, figures.currency)}</bdi> {per}
          {item.availableStock !== null
            ? ` · ${t("sale.cart.inStock", {
                stock: weighted
                  ? `${formatQuantity(item.availableStock, 3)} ${item.uomAbbreviation}`
                  : formatQuantity(item.availableStock, 3),
              })}`
            : ""}
        </span>
      </div>
      <div className="cart-line-controls">
        {item.availablePacks.length > 0 || item.packName ? (
          <select
            className="cart-pack"
            aria-label={t("sale.cart.pack")}
            value={item.packConfigId ?? ""}
            onChange={(event) => handlers.changePack(item, event.target.value === "" ? null : event.target.value)}
          >
            <option value="">{t("sale.cart.packEach")}</option>
            {item.availablePacks.map((pack) => (
              <option key={pack.packConfigId} value={pack.packConfigId}>
                {pack.name} ×{pack.unitsPerPack}
              </option>
            ))}
          </select>
        ) : null}
        {weighted ? (
          <button type="button" className="cart-weight" onClick={() => handlers.editWeight(item)} aria-label={t("sale.cart.editWeight")}>
            {formatQuantity(item.quantity, item.uomDecimalPrecision || 3)} {item.uomAbbreviation}
          </button>
        ) : (
          <QuantityControl key={focus.typed?.times ?? 0} item={item} handlers={handlers} typed={focus.typed?.digit ?? null} />
        )}
        <LinePrice item={item} shown={figures.own ? null : figures} />
        <LineDiscountButton item={item} />
        <button
          type="button"
          className="cart-icon-button"
          onClick={() => handlers.editNote(item)}
          aria-label={item.note ? t("sale.cart.editNote") : t("sale.cart.addNote")}
        >
          <NotebookPen size={16} aria-hidden="true" />
        </button>
        <button type="button" className="cart-icon-button" onClick={() => handlers.remove(item)} aria-label={t("sale.cart.removeItem")}>
          <Trash2 size={16} aria-hidden="true" />
        </button>
        <button
          type="button"
          className="cart-icon-button"
          aria-expanded={expanded}
          aria-label={t(expanded ? "sale.line.collapse" : "sale.line.expand", { name: item.productName })}
          onClick={() => setExpanded((open) => !open)}
        >
          {expanded ? <ChevronUp size={16} aria-hidden="true" /> : <ChevronDown size={16} aria-hidden="true" />}
        </button>
      </div>
      {expanded ? <LineDetails item={item} liraPriced={liraPriced} handlers={handlers} /> : null}
    </li>
  );
});

const NOT_A_QUANTITY = /[^\d.,\s\u0660-\u0669\u06F0-\u06F9\u066B]/;

function QuantityControl({ item, handlers, typed }: { item: CartItem; handlers: LineHandlers; typed: string | null }) {
  const { t } = useTranslation("pos");
  const [editing, setEditing] = useState<string | null>(typed);
  const [warning, setWarning] = useState<string | null>(null);
  const precision = quantityPrecision({ decimalPrecision: item.uomDecimalPrecision, productType: item.productType });
  const commit = () => {
    if (editing === null) return;
    const outcome = commitQuantity(editing, precision);
    if (outcome.kind === "refuse") {
      setWarning(t("sale.cart.wholeOnly"));
      return;
    }
    setEditing(null);
    setWarning(null);
    if (outcome.kind === "commit" && outcome.quantity !== item.quantity) handlers.setQuantity(item, outcome.quantity);
  };
  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") commit();
    if (event.key === "Escape") {
      event.stopPropagation();
      setEditing(null);
      setWarning(null);
    }
  };
  return (
    <span className="cart-quantity">
      <button type="button" onClick={() => handlers.decrement(item)} aria-label={t("sale.cart.decrease", { name: item.productName })}>
        −
      </button>
      {editing === null ? (
        <button
          type="button"
          className="cart-quantity-value"
          onClick={() => setEditing(String(item.quantity))}
          aria-label={t("sale.cart.quantityOf", { name: item.productName })}
        >
          {formatQuantity(item.quantity, Math.max(precision, 0))}
        </button>
      ) : (
        <input
          className="cart-quantity-input"
          inputMode="decimal"
          autoFocus
          aria-label={t("sale.cart.quantityOf", { name: item.productName })}
          aria-invalid={warning !== null}
          value={editing}
          onChange={(event) => {
            // A sign, an exponent or a letter is refused rather than dropped: "1e9" must not become 19.
            if (NOT_A_QUANTITY.test(event.target.value)) {
              setWarning(t("sale.cart.digitsOnly"));
              return;
            }
            setWarning(null);
            setEditing(cleanQuantityText(event.target.value, typedDecimalsAllowed(precision)));
          }}
          onKeyDown={onKey}
          onBlur={commit}
        />
      )}
      <button type="button" onClick={() => handlers.increment(item)} aria-label={t("sale.cart.increase", { name: item.productName })}>
        +
      </button>
      {warning ? (
        <span className="cart-quantity-warning" role="alert">
          {warning}
        </span>
      ) : null}
    </span>
  );
}
