// The receipt as the cashier sees it on screen before handing it over: the
// business, the number and date, the lines, the totals and the payment. The
// printed layout is the printer's; this is its faithful summary.
import { useTranslation } from "react-i18next";
import type { SaleReceipt } from "../../../contract/server";
import type { ReceiptRecord } from "../printing/print-hook";
import { displayNumber } from "../receipt/receipt-builder";
import { amountText } from "../till-core";

const num = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : Number(value ?? 0) || 0);

export function ReceiptPreview({ receipt, businessName }: { receipt: ReceiptRecord; businessName: string | null }) {
  const { t, i18n } = useTranslation("pos");
  const sale = receipt as Partial<SaleReceipt>;
  const lira = sale.priceCurrency === "LBP";
  const money = (usd: unknown, lbp: unknown) => (lira ? amountText(num(lbp), "LBP") : amountText(num(usd), "USD"));
  const date = sale.date ? new Date(sale.date) : null;
  const change = num(sale.changeGiven);
  return (
    <div className="receipt-preview" dir="auto">
      <p className="receipt-business">{sale.businessName ?? businessName ?? "POS"}</p>
      <p className="receipt-meta">
        <span>#{displayNumber(sale.transactionNumber ?? "")}</span>
        {date && !Number.isNaN(date.getTime()) ? <span>{date.toLocaleString(i18n.language)}</span> : null}
      </p>
      <ul className="receipt-lines">
        {(sale.items ?? []).map((item, i) => (
          <li key={i}>
            <span>{item.quantity === 1 ? item.productName : `${item.quantity} × ${item.productName}`}</span>
            <span>{money(item.lineTotalUsd, item.lineTotalLbp)}</span>
          </li>
        ))}
      </ul>
      <dl className="receipt-totals">
        <div>
          <dt>{t("completion.receipt.subtotal")}</dt>
          <dd>{money(sale.subtotalUsd, num(sale.totalLbp) + num(sale.discountTotalLbp) - num(sale.deliveryFeeLbp))}</dd>
        </div>
        {num(lira ? sale.discountTotalLbp : sale.discountTotalUsd) > 0 ? (
          <div>
            <dt>{t("completion.receipt.discount")}</dt>
            <dd>-{money(sale.discountTotalUsd, sale.discountTotalLbp)}</dd>
          </div>
        ) : null}
        <div className="receipt-total">
          <dt>{t("completion.receipt.total")}</dt>
          <dd>{money(sale.totalUsd, sale.totalLbp)}</dd>
        </div>
        {sale.paymentMethod ? (
          <div>
            <dt>{t(`completion.receipt.method.${sale.paymentMethod}`, { defaultValue: sale.paymentMethod })}</dt>
            <dd>{amountText(num(sale.amountTendered ?? sale.totalUsd), "USD")}</dd>
          </div>
        ) : null}
        {change > 0 ? (
          <div>
            <dt>{t("completion.receipt.change")}</dt>
            <dd>{amountText(change, "USD")}</dd>
          </div>
        ) : null}
      </dl>
    </div>
  );
}
