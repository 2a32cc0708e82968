// What a transaction row shows at a glance: its lifecycle as a word and a
// small circle (filled, half-filled, hollow, crossed or dashed), its type's
// word, and the line of small marks: who bought, the order, the payment, the
// discount, loyalty, the delivery, approvals, notes and what it reverses.
import { useTranslation } from "react-i18next";
import type { TransactionRow } from "../../../../contract/server";
import { paymentMethodsOf, transactionLifecycle, type Lifecycle, type TransactionRowFacts } from "../../domain/till-core/transactions";
import { localeFormat } from "../../platform/format/locale-format";

/** What the glance reads of a row; an offline sale carries less of it. */
export type GlanceRow = Pick<TransactionRow, "type" | "status" | "paymentMethod" | "customerName" | "employeeName" | "discountTotalUsd"> & {
  glance: TransactionRowFacts["glance"] &
    Partial<Omit<TransactionRow["glance"], keyof TransactionRowFacts["glance"] | "deliveryApp" | "discountKinds">> & {
      discountKinds?: string[];
      deliveryApp?: { name?: string; appId?: string; orderNumber: string | null } | null;
    };
};

const MARK: Record<Lifecycle, string> = {
  completed: "filled",
  partly_refunded: "half",
  refunded: "hollow",
  voided: "crossed",
  pending: "dashed",
  suspended: "dashed",
};

export function LifecycleMark({ row }: { row: Pick<TransactionRowFacts, "status" | "glance"> }) {
  const { t } = useTranslation("pos");
  const lifecycle = transactionLifecycle(row);
  return (
    <span className={`tx-status is-${lifecycle}`}>
      <span className={`tx-mark is-${MARK[lifecycle]}`} aria-hidden="true" />
      {t(`transactions.lifecycle.${lifecycle}`)}
    </span>
  );
}

export function TypeWord({ type }: { type: TransactionRow["type"] }) {
  const { t } = useTranslation("pos");
  return <span className={`tx-type is-${type}`}>{t(`transactions.type.${type}`)}</span>;
}

// The demo business and ours keep cash on delivery as the driver's cash; a
// business that charges it to the customer says so in its settings, which
// the till does not read yet.
const COD_IS_CHARGE = false;

function buyerText(t: (key: string, values?: Record<string, unknown>) => string, row: GlanceRow): string {
  if (row.glance.buyer === "employee") return t("transactionGlance.employee", { name: row.employeeName ?? row.customerName ?? "" });
  if (row.glance.buyer === "customer") return t("transactionGlance.customer", { name: row.customerName ?? "" });
  return t("transactionGlance.walkIn");
}

export function Glance({ row }: { row: GlanceRow }) {
  const { t } = useTranslation("pos");
  const fmt = localeFormat();
  const g = row.glance;
  const marks: { key: string; text: string; title?: string }[] = [{ key: "buyer", text: buyerText(t, row) }];
  if (g.deliveryApp)
    marks.push({ key: "order", text: [g.deliveryApp.name ?? g.deliveryApp.appId, g.deliveryApp.orderNumber].filter(Boolean).join(" ") });
  else if (g.orderType) marks.push({ key: "order", text: t(`transactionGlance.orderType.${g.orderType}`, { defaultValue: g.orderType }) });
  if (g.tableName) marks.push({ key: "table", text: g.tableName });
  if (g.guestCount) marks.push({ key: "guests", text: t("transactionGlance.guests", { count: g.guestCount }) });
  const methods = paymentMethodsOf(row, COD_IS_CHARGE).map((method) => t(`transactionGlance.payment.${method}`, { defaultValue: method }));
  if (g.lira) methods.push(t("transactionGlance.payment.lira"));
  if (methods.length) marks.push({ key: "payment", text: methods.join(" + ") });
  const discount = row.discountTotalUsd ?? "0";
  if (Number(discount) > 0) {
    const kinds = (g.discountKinds ?? []).map((kind) => t(`transactionGlance.discountKind.${kind}`)).join(", ");
    const amount = fmt.formatUsdFromString(discount);
    marks.push({
      key: "discount",
      text: `−${amount}`,
      title: [t("transactionGlance.discount", { amount }), kinds].filter(Boolean).join(": "),
    });
  }
  if (g.loyalty?.earned) marks.push({ key: "earned", text: t("transactionGlance.pointsEarned", { count: g.loyalty.earned }) });
  if (g.loyalty?.redeemed) marks.push({ key: "redeemed", text: t("transactionGlance.pointsRedeemed", { count: g.loyalty.redeemed }) });
  if (g.delivery)
    marks.push({ key: "delivery", text: t(`transactionGlance.delivery.${g.delivery.status}`, { defaultValue: g.delivery.status }) });
  if (g.approvals?.length) {
    const what = g.approvals.map((kind) => t(`transactionGlance.approval.${kind}`)).join(", ");
    marks.push({ key: "approved", text: t("transactionGlance.approved", { what }) });
  }
  if (g.hasNotes) marks.push({ key: "notes", text: t("transactionGlance.hasNotes") });
  if (g.originalTransactionNumber)
    marks.push({ key: "reverses", text: t("transactionGlance.reverses", { number: g.originalTransactionNumber }) });
  return (
    <span className="tx-glance">
      {marks.map((mark) => (
        <span key={mark.key} className={`tx-glance-mark is-${mark.key}`} title={mark.title}>
          <bdi>{mark.text}</bdi>
        </span>
      ))}
    </span>
  );
}

/** A margin worked out to one decimal ("30.8"), written as the person's language writes a percent. */
export function marginText(fmt: ReturnType<typeof localeFormat>, percent: string): string {
  return fmt.formatNumber(Number(percent) / 100, { style: "percent", minimumFractionDigits: 1, maximumFractionDigits: 1 });
}
