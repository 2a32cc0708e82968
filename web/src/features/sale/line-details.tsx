// A cart line opened out: what is left on the shelf once this sale goes
// through, what the discount saves, the line's codes and options, and the
// line's actions as buttons for those who do not right-click.
import { useTranslation } from "react-i18next";
import type { CartItem } from "../../../../contract/server";
import { isEmployeeLine, useMayDiscount } from "./discounts/discount-calls";
import { offer } from "../../platform/bus/bus";
import { amountText, formatQuantity, lineFigures } from "../../domain/till-core";
import type { LineHandlers } from "./cart-line";

export type StockTone = "out" | "low" | "plenty";

/** The stock left once the line is sold (a pack counts its units), and how worrying that is. */
export function stockAfterSale(item: Pick<CartItem, "availableStock" | "quantity" | "packUnitsPerPack">): {
  left: number;
  tone: StockTone;
} | null {
  if (item.availableStock === null) return null;
  const units = item.quantity * (item.packUnitsPerPack ?? 1);
  // Rounded to the thousandth, as weights are, so that 0.1 + 0.2 kg does not leave 0.30000000000000004.
  const left = Math.round((item.availableStock - units) * 1000) / 1000;
  return { left, tone: left <= 0 ? "out" : left <= 10 ? "low" : "plenty" };
}

/** The discount's share of the gross, in whole percent; null when nothing is saved. */
export function savingsPercent(gross: string, discount: string): number | null {
  const g = Number(gross);
  const d = Number(discount);
  if (!(g > 0) || !(d > 0)) return null;
  return Math.round((d / g) * 100);
}

function Row({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <div className="cart-detail-row">
      <dt>{label}</dt>
      <dd>{children}</dd>
    </div>
  );
}

export function LineDetails({ item, liraPriced, handlers }: { item: CartItem; liraPriced: boolean; handlers: LineHandlers }) {
  const { t } = useTranslation("pos");
  const mayDiscount = useMayDiscount();
  const employee = isEmployeeLine(item);
  const figures = lineFigures(item, liraPriced);
  const stock = stockAfterSale(item);
  const discount = String((liraPriced ? item.discountAmountLbp : item.discountAmount) ?? "0");
  const percent = figures.discounted ? savingsPercent(figures.gross, discount) : null;
  const unit = liraPriced ? (item.unitPriceLbp ?? "0") : item.unitPriceUsd;
  const attributes = Object.entries(item.variantAttributes ?? {}).filter(([, value]) => value);
  const weighted = item.productType === "weighted";
  const discountRefusal = employee ? t("sale.line.employeeNoDiscount") : mayDiscount ? null : t("sale.line.roleNoDiscount");
  return (
    <div className="cart-line-details">
      <dl className="cart-detail-list">
        {stock ? (
          <Row label={t("sale.line.onHand")}>
            {formatQuantity(item.availableStock ?? 0, 3)}{" "}
            <span
              className={`cart-stock-badge cart-stock-${stock.tone}`}
              title={t("sale.line.remaining", { count: stock.left })}
              aria-label={t("sale.line.remaining", { count: stock.left })}
            >
              {formatQuantity(stock.left, 3)}
            </span>
          </Row>
        ) : null}
        {figures.discounted ? (
          <Row label={t("sale.line.savings")}>
            {amountText(discount, figures.currency)}
            {percent !== null ? ` (${percent}%)` : ""}
          </Row>
        ) : null}
        <Row label={t("sale.line.sku")}>{item.variantSku}</Row>
        <Row label={t("sale.line.unitPrice")}>{amountText(unit, figures.currency)}</Row>
        {item.barcode ? <Row label={t("sale.line.barcode")}>{item.barcode}</Row> : null}
        {item.pluCode ? <Row label={t("sale.line.plu")}>{item.pluCode}</Row> : null}
        {attributes.map(([name, value]) => (
          <Row key={name} label={name}>
            {value}
          </Row>
        ))}
        {item.modifiers.length > 0 ? (
          <Row label={t("sale.line.options")}>{item.modifiers.map((modifier) => modifier.optionName).join(", ")}</Row>
        ) : null}
        {figures.discounted ? <Row label={t("sale.line.discount")}>{amountText(discount, figures.currency, "-")}</Row> : null}
        {item.note ? <Row label={t("sale.line.note")}>{item.note}</Row> : null}
      </dl>
      <div className="cart-detail-actions">
        <button type="button" className="cart-action" onClick={() => handlers.details(item)}>
          {t("sale.line.details")}
        </button>
        <button
          type="button"
          className="cart-action"
          disabled={discountRefusal !== null}
          onClick={() => offer("pos:apply-discount", { itemIds: [item.itemId] })}
        >
          {t("sale.line.applyDiscount")}
        </button>
        {figures.discounted && discountRefusal === null ? (
          <button type="button" className="cart-action" onClick={() => handlers.removeDiscount(item)}>
            {t("discount.remove")}
          </button>
        ) : null}
        <button type="button" className="cart-action" onClick={() => handlers.editNote(item)}>
          {item.note ? t("sale.cart.editNote") : t("sale.cart.addNote")}
        </button>
        {weighted ? (
          <button type="button" className="cart-action" onClick={() => handlers.editWeight(item)}>
            {t("sale.cart.editWeight")}
          </button>
        ) : null}
        <button type="button" className="cart-action cart-action-danger" onClick={() => handlers.remove(item)}>
          {t("sale.cart.removeItem")}
        </button>
      </div>
      {discountRefusal ? <p className="cart-detail-note">{discountRefusal}</p> : null}
    </div>
  );
}
