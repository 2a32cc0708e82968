// The receipt as the cashier sees it on screen before handing it over: the
// business, the number and date, the lines, the totals and the payment. The
// printed layout is the printer's; this is its faithful summary, written by
// the same receipt builder as the paper (in the page's language), so every
// amount on screen is the one the customer gets on paper: a change given in
// lira reads in lira here too.
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { inLocale } from "../../../platform/format/locale-format";
import { useLocale } from "../../../platform/i18n/locale-store";
import type { ReceiptRecord, ReceiptTemplate } from "../../../platform/printing/print-hook";
import { buildReceiptPayload, displayNumber } from "../../../domain/receipt/receipt-builder";
import { tillFormatters } from "../../../domain/receipt/receipt-formatters";
import { translatedLabels } from "../../../domain/receipt/receipt-labels";
import type { ReceiptPayload } from "../../../domain/receipt/receipt-record";

interface Row {
  label: string;
  value: string;
  strong?: boolean;
}

/** The totals block of the paper, in its order: the rows the paper prints there. */
export function totalRows(payload: ReceiptPayload): Row[] {
  const rows: Row[] = [{ label: payload.subtotalLabel, value: payload.subtotal }];
  const optional: [string | undefined, string | undefined][] = [
    [payload.discountLabel, payload.discount],
    [payload.taxLabel, payload.tax],
    [payload.deliveryFeeLabel, payload.deliveryFee],
    [payload.roundingLabel, payload.rounding],
  ];
  for (const [label, value] of optional) if (label !== undefined && value !== undefined) rows.push({ label, value });
  rows.push({ label: payload.totalLabel, value: payload.total, strong: true });
  if (payload.totalLbp !== undefined) rows.push({ label: payload.totalLbpLabel, value: payload.totalLbp });
  return rows;
}

/** The payment block of the paper: each method with its amount, then what was tendered and the change given. */
export function paymentRows(payload: ReceiptPayload): Row[] {
  const rows: Row[] = payload.payments.map((entry) => ({ label: entry.method, value: entry.amount }));
  for (const entry of payload.payments) {
    if (entry.tendered !== undefined) rows.push({ label: payload.tenderedLabel, value: entry.tendered });
    if (entry.change !== undefined) rows.push({ label: payload.changeLabel, value: entry.change, strong: true });
  }
  const entryChange = payload.payments.some((entry) => entry.change !== undefined);
  if (!entryChange && payload.change !== undefined) rows.push({ label: payload.changeLabel, value: payload.change, strong: true });
  return rows;
}

function Rows({ rows }: { rows: Row[] }) {
  return rows.map((row, i) => (
    <div key={i} className={row.strong ? "receipt-total" : undefined}>
      <dt>{row.label}</dt>
      <dd>{row.value}</dd>
    </div>
  ));
}

export function ReceiptPreview({
  receipt,
  businessName,
  template = null,
}: {
  receipt: ReceiptRecord;
  businessName: string | null;
  /** The template the paper prints with; none lays the receipt out with the catalogue's sections. */
  template?: ReceiptTemplate | null;
}) {
  const { t } = useTranslation("pos");
  const locale = useLocale((state) => state.locale);
  const name = receipt.businessName ?? businessName ?? "POS";
  const payload = useMemo(() => {
    const labels = translatedLabels((key, values) => t(key, values ?? {}), name);
    return buildReceiptPayload(receipt, template, tillFormatters(inLocale(locale)), labels);
  }, [receipt, template, locale, name, t]);
  const payments = paymentRows(payload);
  return (
    <div className="receipt-preview" dir="auto">
      <p className="receipt-business">{name}</p>
      <p className="receipt-meta">
        <span>#{displayNumber(receipt.transactionNumber ?? "")}</span>
        {payload.date ? <span>{payload.date}</span> : null}
      </p>
      <ul className="receipt-lines">
        {payload.items.map((item, i) => (
          <li key={i}>
            <span>{item.name}</span>
            <span>{item.total}</span>
          </li>
        ))}
      </ul>
      <dl className="receipt-totals">
        <Rows rows={totalRows(payload)} />
      </dl>
      {payments.length > 0 ? (
        <dl className="receipt-totals receipt-payments" aria-label={payload.paymentLabel}>
          <Rows rows={payments} />
        </dl>
      ) : null}
    </div>
  );
}
