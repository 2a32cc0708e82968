// What a sync row holds: a sale's lines, totals, payment and customer, or a
// drawer movement's type, person, amount and notes; or the sentence that its
// stored details could not be read.
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { localeFormat } from "../../platform/format/locale-format";
import { twoPlaces } from "../../domain/offline/history/offline-history";
import type { SaleLine } from "../../domain/offline/history/sale-payload";
import { multiplyValues, roundToScale, toDecimal, unitsToText } from "../../../../contract/rules/decimal";
import { usdText } from "./row-list";
import { drawerTypeWords, paymentWords } from "./row-summary";
import type { SyncRow } from "./sync-rows";
import type { CatalogueName } from "./sync-sources";

export function Fact({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="sync-fact">
      <dt>{label}</dt>
      <dd>{children}</dd>
    </div>
  );
}

/** The quoted line total, or null when its price or quantity cannot be read. */
export function lineTotalUsd(line: SaleLine): string | null {
  if (line.quantity === null || line.quotedUnitPriceUsd === null) return null;
  try {
    const total = multiplyValues(toDecimal(line.quotedUnitPriceUsd, "amount"), toDecimal(line.quantity, "quantity"));
    return unitsToText(roundToScale(total, 2), 2);
  } catch {
    return null;
  }
}

function Lines({ lines, names }: { lines: readonly SaleLine[]; names: Record<string, CatalogueName> }) {
  return (
    <ul className="sync-lines">
      {lines.map((line, index) => {
        const known = names[line.variantId];
        return (
          <li key={`${line.variantId}-${index}`}>
            <span className="sync-line-name">
              <bdi>{`${line.quantity ?? "?"} × ${known?.name ?? line.variantId}`}</bdi>
              {known?.sku ? <span className="sync-line-sku">{known.sku}</span> : null}
              {line.note ? <span className="sync-line-note">{line.note}</span> : null}
            </span>
            <bdi>{usdText(lineTotalUsd(line))}</bdi>
          </li>
        );
      })}
    </ul>
  );
}

export function SaleItems({ row, names }: { row: SyncRow; names: Record<string, CatalogueName> }) {
  const { t } = useTranslation("pos");
  const sale = row.sale;
  if (!sale) return <p className="sync-unreadable">{t("settingsApp.sync.detail.saleUnreadable")}</p>;
  const quoted = sale.quoted;
  const discount = twoPlaces(quoted.discountTotalUsd);
  return (
    <section className="sync-detail-section">
      <h3>{t("settingsApp.sync.detail.items")}</h3>
      <Lines lines={sale.lines} names={names} />
      <dl className="sync-facts">
        {discount !== "0.00" ? <Fact label={t("settingsApp.sync.detail.discount")}>{usdText(discount)}</Fact> : null}
        {sale.deliveryFeeUsd ? (
          <Fact label={t("settingsApp.sync.detail.deliveryFee")}>{usdText(twoPlaces(sale.deliveryFeeUsd))}</Fact>
        ) : null}
        <Fact label={t("settingsApp.sync.detail.total")}>{usdText(twoPlaces(quoted.totalUsd))}</Fact>
        <Fact label={t("settingsApp.sync.detail.paidBy")}>{paymentWords(sale, t)}</Fact>
        {sale.orderType ? (
          <Fact label={t("settingsApp.sync.detail.orderType")}>{t(`order.type.${sale.orderType}`, { defaultValue: sale.orderType })}</Fact>
        ) : null}
        {sale.customerName ? <Fact label={t("settingsApp.sync.detail.customer")}>{sale.customerName}</Fact> : null}
        {sale.customerPhone ? (
          <Fact label={t("settingsApp.sync.detail.phone")}>
            <bdi>{sale.customerPhone}</bdi>
          </Fact>
        ) : null}
        {sale.deliveryAddress ? <Fact label={t("settingsApp.sync.detail.address")}>{sale.deliveryAddress}</Fact> : null}
      </dl>
    </section>
  );
}

export function DrawerFacts({ row }: { row: SyncRow }) {
  const { t } = useTranslation("pos");
  const event = row.drawerEvent;
  if (!event) return <p className="sync-unreadable">{t("settingsApp.sync.detail.drawerUnreadable")}</p>;
  const amount =
    event.currency === "LBP" && event.amountNative !== undefined
      ? localeFormat().formatCurrencyFromString(event.amountNative, "LBP", 0)
      : usdText(event.amount);
  return (
    <section className="sync-detail-section">
      <dl className="sync-facts">
        <Fact label={t("settingsApp.sync.detail.amount")}>
          {drawerTypeWords(event.type, t)} · <bdi>{amount}</bdi>
        </Fact>
        {event.userName ? <Fact label={t("settingsApp.sync.detail.by")}>{event.userName}</Fact> : null}
        {event.notes ? <Fact label={t("settingsApp.sync.detail.notes")}>{event.notes}</Fact> : null}
      </dl>
    </section>
  );
}
