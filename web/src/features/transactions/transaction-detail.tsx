// One transaction whole, opened from either list: its numbers and badges,
// its lines (each with its own sheet, the margin net of VAT among it), the
// totals of its stored receipt, who sold it to whom, its payment and its
// trail of returns, voids and approvals; with the receipt's and the kitchen
// ticket's reprints, the return of the sale and its void. A linked number opens that transaction in
// the same dialog.
import { useQuery } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { TransactionItem, TransactionWithItems } from "../../../../contract/server";
import { hasPermission } from "../../domain/account/permissions";
import { toServerCallError } from "../../domain/lib/call-error";
import { canVoid, inclusiveSubtotal, lineMargin, transactionLifecycle } from "../../domain/till-core/transactions";
import { ChooserDialog } from "../../platform/dialogs/chooser-dialog";
import { localeFormat } from "../../platform/format/locale-format";
import type { ReceiptRecord } from "../../platform/printing/print-hook";
import { receiptQuery } from "../../platform/printing/receipt-sources";
import { procedureKey } from "../../platform/server/query-client";
import { usePage } from "../../platform/session/page-objects";
import { VoidDialog } from "../../platform/void/void-dialog";
import { Glance, LifecycleMark, marginText, TypeWord } from "./glance";
import { useKitchenReprint } from "./kitchen-reprint";
import { useReceiptReprint } from "./receipt-reprint";
import { CopyNumber } from "./copy-number";

type Detail = TransactionWithItems;

function detailQuery(server: ReturnType<typeof usePage>["server"], transactionId: string) {
  return {
    queryKey: procedureKey("pos.transactions.getWithItems", { transactionId }),
    queryFn: () => server.pos.transactions.getWithItems.query({ transactionId }),
    retry: false,
  };
}

function Row({ label, children, tone }: { label: string; children: ReactNode; tone?: "warning" | "destructive" }) {
  return (
    <div className={`tx-detail-row${tone ? ` is-${tone}` : ""}`}>
      <dt>{label}</dt>
      <dd>{children}</dd>
    </div>
  );
}

function Totals({ receipt }: { receipt: ReceiptRecord | undefined }) {
  const { t } = useTranslation("pos");
  const fmt = localeFormat();
  if (!receipt) return null;
  const usd = (amount: number) => fmt.formatUsdFromString(amount.toFixed(2));
  const money = (amount: number | null | undefined) => (amount ?? 0).toFixed(2);
  const inclusive = receipt.taxInclusive !== false;
  const subtotal = inclusive
    ? inclusiveSubtotal(money(receipt.totalUsd), money(receipt.roundingUsd), money(receipt.discountTotalUsd), money(receipt.deliveryFeeUsd))
    : money(receipt.subtotalUsd);
  return (
    <dl className="tx-detail-list">
      <Row label={t("transactions.detail.subtotal")}>{fmt.formatUsdFromString(subtotal)}</Row>
      {receipt.discountTotalUsd ? <Row label={t("transactions.detail.discount")}>−{usd(receipt.discountTotalUsd)}</Row> : null}
      {receipt.deliveryFeeUsd ? <Row label={t("transactions.detail.deliveryFee")}>{usd(receipt.deliveryFeeUsd)}</Row> : null}
      {inclusive && receipt.roundingUsd ? <Row label={t("transactions.detail.rounding")}>{usd(receipt.roundingUsd)}</Row> : null}
      {receipt.taxUsd ? (
        <Row label={inclusive ? t("transactions.detail.taxIncluded", { label: receipt.taxLabel ?? "VAT" }) : (receipt.taxLabel ?? "VAT")}>
          {usd(receipt.taxUsd)}
        </Row>
      ) : null}
      <Row label={t("transactions.detail.totalUsd")}>
        <strong>{usd(receipt.totalUsd ?? 0)}</strong>
      </Row>
      <Row label={t("transactions.detail.totalLbp")}>{fmt.formatCurrency(receipt.totalLbp ?? 0, "LBP", 0)}</Row>
      <Row label={t("transactions.detail.rate")}>{fmt.formatNumber(receipt.exchangeRate ?? 0)}</Row>
    </dl>
  );
}

function LineSheet({ item, detail, onClose }: { item: TransactionItem; detail: Detail; onClose: () => void }) {
  const { t } = useTranslation("pos");
  const fmt = localeFormat();
  const usd = fmt.formatUsdFromString;
  const receiptTax = useReceiptTax(detail.transaction.id);
  const margin =
    item.cost && receiptTax !== null
      ? lineMargin(item.lineTotalUsd, receiptTax, detail.transaction.totalUsd, item.cost.totalCostUsd)
      : null;
  return (
    <ChooserDialog title={`${item.productName} · ${item.sku}`} onClose={onClose}>
      <dl className="tx-detail-list">
        <Row label={t("transactions.detail.quantity")}>{item.quantity}</Row>
        <Row label={t("transactions.detail.unitPrice")}>{usd(item.unitPriceUsd)}</Row>
        <Row label={t("transactions.detail.discount")}>− {usd(item.discountUsd)}</Row>
        <Row label={t("transactions.detail.lineTotal")}>{usd(item.lineTotalUsd)}</Row>
      </dl>
      {item.cost ? (
        <>
          <h3 className="tx-detail-heading">{t("transactions.line.costAndMargin")}</h3>
          <dl className="tx-detail-list">
            <Row label={t("transactions.line.unitCost")}>{usd(item.cost.unitCostUsd)}</Row>
            <Row label={t("transactions.line.totalCost")}>{usd(item.cost.totalCostUsd)}</Row>
            {Number(item.cost.givenToEmployeeUsd) > 0 ? (
              <Row label={t("transactions.line.staffCost")}>{usd(item.cost.givenToEmployeeUsd)}</Row>
            ) : null}
            {margin ? (
              <Row label={t("transactions.line.margin")} tone={margin.negative ? "destructive" : undefined}>
                <span>
                  <bdi>{usd(margin.marginUsd)}</bdi>
                  {margin.percent !== null ? <bdi> ({marginText(fmt, margin.percent)})</bdi> : null}
                </span>
              </Row>
            ) : null}
          </dl>
        </>
      ) : null}
      {Object.keys(item.attributes).length ? (
        <dl className="tx-detail-list">
          {Object.entries(item.attributes).map(([name, value]) => (
            <Row key={name} label={name}>
              {value}
            </Row>
          ))}
        </dl>
      ) : null}
    </ChooserDialog>
  );
}

/** The sale's VAT as its stored receipt holds it, for the lines' share net of VAT. */
function useReceiptTax(transactionId: string): string | null {
  const { server } = usePage();
  const receipt = useQuery({ ...receiptQuery(server, transactionId) });
  return receipt.data ? (receipt.data.taxUsd ?? 0).toFixed(2) : null;
}

function Items({ detail, onLine }: { detail: Detail; onLine: (item: TransactionItem) => void }) {
  const { t } = useTranslation("pos");
  const fmt = localeFormat();
  if (detail.items.length === 0) return null;
  return (
    <table className="tx-detail-items">
      <thead>
        <tr>
          <th scope="col">{t("transactions.detail.product")}</th>
          <th scope="col">{t("transactions.detail.quantity")}</th>
          <th scope="col">{t("transactions.detail.unitPrice")}</th>
          <th scope="col">{t("transactions.detail.discount")}</th>
          <th scope="col">{t("transactions.detail.lineTotal")}</th>
          <th scope="col" />
        </tr>
      </thead>
      <tbody>
        {detail.items.map((item) => (
          <tr key={item.id}>
            <td>
              <bdi>{item.productName}</bdi> <small className="tx-sku">{item.sku}</small>
            </td>
            <td>
              {item.quantity}
              {item.packName ? ` ${item.packName}` : ""}
            </td>
            <td>{fmt.formatUsdFromString(item.unitPriceUsd)}</td>
            <td>
              {Number(item.discountUsd) > 0
                ? `−${fmt.formatUsdFromString(item.discountUsd)}${item.discountKind ? ` (${t(`transactionGlance.discountKind.${item.discountKind}`)})` : ""}`
                : ""}
            </td>
            <td>{fmt.formatUsdFromString(item.lineTotalUsd)}</td>
            <td>
              <button type="button" className="tx-link" onClick={() => onLine(item)}>
                {t("transactions.detail.viewLine")}
              </button>
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function Trail({ detail, onOpen }: { detail: Detail; onOpen: (id: string) => void }) {
  const { t } = useTranslation("pos");
  const fmt = localeFormat();
  const { reverses, refunds, void: voided, approvals } = detail.record;
  if (!reverses && refunds.length === 0 && !voided && approvals.length === 0) return null;
  const link = (id: string, number: string) => (
    <button type="button" className="tx-link" onClick={() => onOpen(id)}>
      <bdi>{number}</bdi>
    </button>
  );
  const reasonOf = (reason: string | null) => (reason ? <span> {t("transactions.trail.reason", { reason })}</span> : null);
  return (
    <section className="tx-detail-section">
      <h3 className="tx-detail-heading">{t("transactions.trail.title")}</h3>
      <ul className="tx-trail">
        {reverses ? (
          <li>
            {t("transactions.trail.reverses")} {link(reverses.id, reverses.transactionNumber)}
            {reasonOf(reverses.reason)}
          </li>
        ) : null}
        {refunds.map((refund) => (
          <li key={refund.id}>
            {t(refund.kind === "exchange" ? "transactions.trail.exchange" : "transactions.trail.refund", {
              amount: fmt.formatUsdFromString(refund.amountUsd),
            })}{" "}
            {link(refund.id, refund.transactionNumber)} · {fmt.formatDateTime(refund.at)} · {refund.byName}
            {refund.pending ? ` · ${t("transactions.trail.exchangePending")}` : ""}
            {reasonOf(refund.reason)}
          </li>
        ))}
        {voided ? (
          <li>
            {t("transactions.trail.voided")} {link(voided.id, voided.transactionNumber)} · {fmt.formatDateTime(voided.at)} · {voided.byName}
            {reasonOf(voided.reason)}
          </li>
        ) : null}
        {approvals.map((approval, at) => (
          <li key={at}>
            {t("transactions.trail.approvedBy", {
              name: approval.supervisorName,
              what: t(`transactionGlance.approval.${approval.kind}`),
            })}{" "}
            · {fmt.formatDateTime(approval.at)}
            {reasonOf(approval.reason)}
          </li>
        ))}
      </ul>
    </section>
  );
}

function SaleFacts({ detail }: { detail: Detail }) {
  const { t } = useTranslation("pos");
  const fmt = localeFormat();
  const tx = detail.transaction;
  const soldTo =
    tx.glance.buyer === "employee"
      ? t("transactions.detail.employeePrice", { name: tx.employeeName ?? tx.customerName ?? "" })
      : (tx.customerName ?? t("transactionGlance.walkIn"));
  const legs = detail.paymentSplits;
  return (
    <dl className="tx-detail-list">
      <Row label={t("transactions.detail.soldTo")}>
        <bdi>{soldTo}</bdi>
      </Row>
      {tx.customerPhone ? (
        <Row label={t("transactions.detail.phone")}>
          <bdi>{tx.customerPhone}</bdi>
        </Row>
      ) : null}
      {tx.glance.orderType ? (
        <Row label={t("transactions.detail.orderType")}>
          {t(`transactionGlance.orderType.${tx.glance.orderType}`, { defaultValue: tx.glance.orderType })}
          {tx.glance.tableName ? ` · ${tx.glance.tableName}` : ""}
          {tx.glance.guestCount ? ` · ${t("transactionGlance.guests", { count: tx.glance.guestCount })}` : ""}
        </Row>
      ) : null}
      {tx.pointsEarned ? <Row label={t("transactions.detail.pointsEarned")}>{fmt.formatNumber(tx.pointsEarned)}</Row> : null}
      <Row label={t("transactions.detail.outstanding")} tone={Number(tx.outstandingUsd) > 0 ? "warning" : undefined}>
        {fmt.formatUsdFromString(tx.outstandingUsd)}
      </Row>
      <Row label={t("transactions.detail.rungUpBy")}>
        {t("transactions.detail.cashierOnRegister", { cashier: tx.cashierName, register: tx.registerName })}
      </Row>
      {tx.shift ? (
        <Row label={t("transactions.detail.shift")}>
          {t("transactions.detail.shiftOpened", { at: fmt.formatDateTime(tx.shift.openedAt), name: tx.shift.openedByName })}
        </Row>
      ) : null}
      <Row label={t("transactions.detail.payment")}>
        {legs.length > 1
          ? `${t("transactions.detail.splitPayment")}: ${legs
              .map(
                (leg) =>
                  `${t(`transactionGlance.payment.${leg.method}`, { defaultValue: leg.method })} ${leg.currency === "LBP" && leg.amountNative ? fmt.formatCurrencyFromString(leg.amountNative, "LBP", 0) : fmt.formatUsdFromString(leg.amountUsd)}`,
              )
              .join(", ")}`
          : t(`transactionGlance.payment.${tx.paymentMethod}`, { defaultValue: tx.paymentMethod })}
      </Row>
      {tx.amountTendered !== null ? (
        <Row label={t("transactions.detail.tendered")}>{fmt.formatUsdFromString(tx.amountTendered)}</Row>
      ) : null}
      {tx.changeGiven !== null ? <Row label={t("transactions.detail.change")}>{fmt.formatUsdFromString(tx.changeGiven)}</Row> : null}
    </dl>
  );
}

function Header({ detail }: { detail: Detail }) {
  const { t } = useTranslation("pos");
  const fmt = localeFormat();
  const tx = detail.transaction;
  return (
    <div className="tx-detail-header">
      <p>
        {t("transactions.detail.transaction")} <CopyNumber number={tx.transactionNumber} />
      </p>
      {tx.legalNumber ? (
        <p>
          <bdi>{tx.legalNumber}</bdi>
          {tx.creditedInvoiceNumber ? ` · ${t("transactions.detail.credits", { number: tx.creditedInvoiceNumber })}` : ""}
          {tx.invoiceDate ? ` · ${fmt.formatDate(tx.invoiceDate)}` : ""}
        </p>
      ) : null}
      {tx.provisionalReference ? (
        <p>{t("transactions.detail.provisional", { reference: tx.provisionalReference, invoice: tx.legalNumber ?? "—" })}</p>
      ) : null}
      <p className="tx-detail-badges">
        <span>{fmt.formatDateTime(tx.createdAt)}</span>
        <TypeWord type={tx.type} />
        <LifecycleMark row={tx} />
      </p>
      <Glance row={tx} />
    </div>
  );
}

export function TransactionDetailDialog({ transactionId, onClose }: { transactionId: string; onClose: () => void }) {
  const { t } = useTranslation("pos");
  const { server, session } = usePage();
  const user = session((state) => state.user);
  const navigate = useNavigate();
  // A linked number opens in the same dialog.
  const [shown, setShown] = useState(transactionId);
  const [line, setLine] = useState<TransactionItem | null>(null);
  const [voiding, setVoiding] = useState(false);
  const detail = useQuery(detailQuery(server, shown));
  const receipt = useQuery({ ...receiptQuery(server, shown), enabled: detail.data?.transaction.type === "sale" });
  const { reprint, busy } = useReceiptReprint();
  const tx = detail.data?.transaction;
  const kitchen = useKitchenReprint(tx);
  const voidable = tx ? canVoid(tx) && hasPermission(user, "pos.sale.create") : false;
  const returnable = tx ? tx.type === "sale" && transactionLifecycle(tx) !== "refunded" && tx.status === "completed" : false;

  const footer = (
    <>
      {voidable ? (
        <button type="button" className="chooser-secondary is-destructive" onClick={() => setVoiding(true)}>
          {t("voidDialog.title")}
        </button>
      ) : null}
      {returnable ? (
        <button type="button" className="chooser-secondary" onClick={() => void navigate({ to: "/returns", search: { sale: shown } })}>
          {t("transactions.detail.return")}
        </button>
      ) : null}
      {kitchen.offered ? (
        <button type="button" className="chooser-secondary" disabled={kitchen.busy} onClick={() => void kitchen.reprint()}>
          {t("transactions.detail.printKitchenTicket")}
        </button>
      ) : null}
      {tx?.type === "sale" ? (
        <button type="button" className="chooser-secondary" disabled={busy} onClick={() => void reprint({ transactionId: shown })}>
          {t("transactions.detail.printReceipt")}
        </button>
      ) : null}
      <button type="button" className="chooser-primary" onClick={onClose}>
        {t("transactions.detail.close")}
      </button>
    </>
  );
  return (
    <>
      <ChooserDialog title={t("transactions.detail.title")} onClose={onClose} footer={footer} wide>
        {detail.isPending ? <p className="tx-notice">{t("transactions.detail.loading")}</p> : null}
        {detail.isError ? (
          <p className="chooser-error" role="alert">
            {t("transactions.loadFailed", { message: toServerCallError(detail.error).message })}
          </p>
        ) : null}
        {detail.data ? (
          <div className="tx-detail" data-transaction={detail.data.transaction.transactionNumber}>
            <Header detail={detail.data} />
            <Items detail={detail.data} onLine={setLine} />
            <Totals receipt={receipt.data} />
            <SaleFacts detail={detail.data} />
            <Trail detail={detail.data} onOpen={setShown} />
          </div>
        ) : null}
      </ChooserDialog>
      {line && detail.data ? <LineSheet item={line} detail={detail.data} onClose={() => setLine(null)} /> : null}
      {voiding && tx ? (
        <VoidDialog
          sale={{ id: tx.id, transactionNumber: tx.transactionNumber, totalUsd: tx.totalUsd }}
          onClose={() => setVoiding(false)}
          onVoided={() => setVoiding(false)}
        />
      ) : null}
    </>
  );
}
