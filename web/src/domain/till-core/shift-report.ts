// The shift report over a shift's close data: the full layout drawn on
// screen and the shorter one for paper. Both open with who worked the shift
// and the drawer arithmetic that leads to the expected cash; the screen then
// gives every breakdown, the paper only the totals.
import type { ShiftCloseReport } from "../../../../contract/server";
import { type DrawerInput, type DrawerRow, dollarDrawerRows } from "./drawer";
import { decimalToText, subtractValues, sumValues } from "../../../../contract/rules/decimal";
import { isOrderType } from "../../../../contract/rules/order-details";
import {
  type Money,
  type ReportFormat,
  type ReportPayload,
  type ReportRow,
  type ReportSection,
  SEPARATOR,
  cell,
  dec,
  drawerLine,
  isZero,
  labelled,
  line,
  present,
  quantityText,
  subtotal,
  text,
  withCount,
} from "./report-rows";

export type ShiftReportLayout = "screen" | "paper";

type Report = ShiftCloseReport;
type Section = ReportSection | null;

const key = (name: string) => `shiftReport.${name}`;
const sum = (amounts: readonly Money[]) => decimalToText(sumValues(amounts.map(dec)));

/** "less" of an amount: the formatted 0 for 0, else a minus before it. */
function lessOrZero(amount: Money, fmt: ReportFormat): string {
  return isZero(amount) ? fmt.usd("0") : `-${fmt.usd(text(amount))}`;
}

function methodLabel(method: string, fmt: ReportFormat): string {
  return ["cash", "card", "cod", "split"].includes(method) ? fmt.t(key(`method.${method}`)) : method;
}

/** The first and last reference, or the first alone when they agree or there is no last. */
function referenceSpan(first: string | null, last: string | null): string | null {
  if (!first) return last;
  return !last || last === first ? first : `${first} → ${last}`;
}

function section(name: string, rows: ReportRow[], fmt: ReportFormat): Section {
  return rows.length > 0 ? { title: fmt.t(key(`section.${name}`)), rows } : null;
}

function shiftSection(r: Report, layout: ShiftReportLayout, fmt: ReportFormat): Section {
  const t = (name: string) => fmt.t(key(name));
  const rows = [line(t("register"), r.registerName), line(t("openedBy"), r.openedBy), line(t("openedAt"), fmt.dateTime(r.openedAt))];
  if (r.status === "closed") {
    rows.push(line(t("closedBy"), r.closedBy || "—"), line(t("closedAt"), r.closedAt ? fmt.dateTime(r.closedAt) : "—"));
  }
  if (layout === "screen") {
    const rate = (value: number) => fmt.money(String(value), "LBP");
    if (r.rates.atClose !== null) rows.push(line(t("rateAtClose"), rate(r.rates.atClose)));
    const { usedMin, usedMax } = r.rates;
    if (usedMin !== null || usedMax !== null) {
      const low = usedMin ?? usedMax!;
      const high = usedMax ?? low;
      rows.push(line(t("ratesUsed"), low === high ? rate(low) : `${rate(low)} – ${rate(high)}`));
    }
    const sales = referenceSpan(r.references.firstSale, r.references.lastSale);
    const returns = referenceSpan(r.references.firstReturn, r.references.lastReturn);
    if (sales) rows.push(line(t("saleRefs"), sales));
    if (returns) rows.push(line(t("returnRefs"), returns));
  }
  return section("shift", rows, fmt);
}

/** The close data's drawer, as the drawer arithmetic reads it. */
export function shiftDrawerInput(drawer: Report["drawer"]): DrawerInput {
  return {
    openingCash: drawer.openingUsd,
    drawerCashSalesUsd: drawer.cashSalesUsd,
    codCollectedUsd: drawer.codCollectedUsd,
    cashPayInsUsd: drawer.payInsUsd,
    handInsCodUsd: drawer.handInsCodUsd,
    handInsFeesUsd: drawer.handInsFeesUsd,
    voidedHandInsUsd: drawer.voidedHandInsUsd,
    cashRefundsUsd: drawer.cashRefundsUsd,
    cashDropsUsd: drawer.dropsUsd,
    cashPayoutsUsd: drawer.payoutsUsd,
    liraAtRateUsd: drawer.liraAtRateUsd,
  };
}

const MOVEMENT_OF_ROW: Partial<Record<DrawerRow["key"], Report["cashMovements"][number]["type"]>> = {
  cashDrops: "drop",
  cashPayouts: "payout",
  cashPayIns: "pay_in",
};

function drawerSection(r: Report, layout: ShiftReportLayout, fmt: ReportFormat): Section {
  const d = r.drawer;
  const t = (name: string) => fmt.t(key(name));
  const rows: ReportRow[] = [];
  for (const row of dollarDrawerRows(shiftDrawerInput(d))) {
    const movement = MOVEMENT_OF_ROW[row.key];
    const label = fmt.t(`shift.${row.key}`);
    const counted =
      layout === "paper" && movement
        ? withCount(label, r.cashMovements.filter((m) => m.type === movement && m.currency === "USD").length, fmt)
        : label;
    rows.push(drawerLine(row, fmt.usd(row.amount), fmt, counted));
    if (row.key === "codCollected" && !present(d.handInsCodUsd) && !isZero(d.deliveryHandInsUsd)) {
      rows.push(line(t("ofWhichHandIns"), fmt.usd(text(d.deliveryHandInsUsd))));
    }
  }
  rows.push(SEPARATOR, subtotal(t("expectedUsd"), fmt.usd(text(d.expectedUsd))));
  if (present(d.countedUsd)) rows.push(line(t("counted"), fmt.usd(text(d.countedUsd))));
  if (present(d.discrepancyUsd)) rows.push(line(t("difference"), fmt.usd(text(d.discrepancyUsd)), !isZero(d.discrepancyUsd)));
  const lbp = (amount: Money) => fmt.money(text(amount), "LBP");
  if (!isZero(d.openingLbp)) rows.push(line(t("openingLbp"), lbp(d.openingLbp)));
  if (!present(d.liraAtRateUsd) && (!isZero(d.expectedLbp) || present(d.countedLbp))) {
    rows.push(subtotal(t("expectedLbp"), lbp(d.expectedLbp)));
  }
  if (present(d.countedLbp)) rows.push(line(t("countedLbp"), lbp(d.countedLbp)));
  if (present(d.discrepancyLbp)) rows.push(line(t("differenceLbp"), lbp(d.discrepancyLbp), !isZero(d.discrepancyLbp)));
  if (r.varianceReason) rows.push(line(t("varianceReason"), r.varianceReason));
  if (r.varianceApprovedBy) rows.push(line(t("varianceApprovedBy"), r.varianceApprovedBy));
  if (d.noSaleOpens > 0) rows.push(line(t("noSaleOpens"), fmt.count(d.noSaleOpens)));
  return section("drawer", rows, fmt);
}

function salesSection(r: Report, layout: ShiftReportLayout, fmt: ReportFormat): Section {
  const t = (name: string) => fmt.t(key(name));
  const s = r.sales;
  const usd = (amount: Money) => fmt.usd(text(amount));
  const rows: ReportRow[] = [
    line(withCount(t("salesTotal"), s.count, fmt), usd(s.totalUsd)),
    line(withCount(t("returns"), r.returns.count, fmt), lessOrZero(r.returns.totalUsd, fmt)),
    SEPARATOR,
    subtotal(t("netSales"), usd(r.netSalesUsd)),
    line(t("discounts"), usd(s.discountUsd)),
  ];
  if (r.vatRegistered || !isZero(s.vatUsd)) rows.push(line(t("vat"), usd(s.vatUsd)));
  const rounding = decimalToText(subtractValues(dec(s.roundingUsd), dec(s.priceConversionUsd)));
  const roundingRows = () => {
    if (!isZero(rounding)) rows.push(line(t("rounding"), usd(rounding)));
    if (!isZero(s.priceConversionUsd)) rows.push(line(t("priceConversion"), usd(s.priceConversionUsd)));
  };
  const voids = () => {
    if (r.voids.count > 0) rows.push(line(withCount(t("voids"), r.voids.count, fmt), usd(r.voids.totalUsd)));
  };
  if (layout === "screen") {
    if (!isZero(s.exciseUsd)) rows.push(line(t("excise"), usd(s.exciseUsd)));
    roundingRows();
    if (!isZero(s.deliveryFeesUsd)) rows.push(line(t("deliveryFees"), usd(s.deliveryFeesUsd)));
    if (!isZero(r.returns.vatUsd)) rows.push(line(t("returnsVat"), usd(r.returns.vatUsd)));
    if (r.exchanges.count > 0) rows.push(line(withCount(t("ofWhichExchanges"), r.exchanges.count, fmt), usd(r.exchanges.totalUsd)));
    voids();
    if (r.waste) rows.push(line(withCount(t("waste"), r.waste.count, fmt), usd(r.waste.costUsd)));
  } else {
    roundingRows();
    if (r.employeeSales.count > 0) {
      rows.push(
        line(withCount(t("employeeSales.paid"), r.employeeSales.count, fmt), usd(r.employeeSales.chargedUsd)),
        line(t("employeeSales.given"), usd(r.employeeSales.givenUsd)),
      );
    }
    voids();
  }
  rows.push(line(t("itemsSold"), quantityText(s.itemsSold)));
  return section("sales", rows, fmt);
}

function byOrderTypeSection(r: Report, fmt: ReportFormat): Section {
  const label = (type: string) => (type === "counter" ? fmt.t(key("counter")) : isOrderType(type) ? fmt.t(`order.type.${type}`) : type);
  return section(
    "byOrderType",
    r.byOrderType.map((o) => line(withCount(label(o.orderType), o.count, fmt), fmt.usd(text(o.totalUsd)))),
    fmt,
  );
}

function paymentsSection(r: Report, fmt: ReportFormat): Section {
  const t = (name: string) => fmt.t(key(name));
  const rows = r.payments.map((p) =>
    line(
      withCount(`${methodLabel(p.method, fmt)} ${p.currency}`, p.count, fmt),
      p.currency === "USD" ? fmt.usd(text(p.amountUsd)) : fmt.money(text(p.amountNative), p.currency),
    ),
  );
  if (!isZero(r.creditsAppliedUsd)) rows.push(line(t("creditsApplied"), fmt.usd(text(r.creditsAppliedUsd))));
  if (rows.length > 0) rows.push(SEPARATOR, subtotal(t("total"), fmt.usd(text(r.sales.totalUsd))));
  for (const given of r.change) rows.push(line(t("changeGiven"), fmt.money(text(given.amount), given.currency)));
  return section("payments", rows, fmt);
}

function refundsSection(r: Report, fmt: ReportFormat): Section {
  return section(
    "refunds",
    r.refunds.map((refund) => line(withCount(methodLabel(refund.method, fmt), refund.count, fmt), lessOrZero(refund.amountUsd, fmt))),
    fmt,
  );
}

function onAccountSection(r: Report, layout: ShiftReportLayout, fmt: ReportFormat): Section {
  const t = (name: string) => fmt.t(key(name));
  const rows: ReportRow[] = [];
  if (r.onAccount.length > 0) {
    const total = fmt.usd(sum(r.onAccount.map((a) => a.amountUsd)));
    if (layout === "screen") {
      for (const account of r.onAccount)
        rows.push(line(withCount(account.customerName, account.count, fmt), fmt.usd(text(account.amountUsd))));
      rows.push(SEPARATOR, subtotal(t("total"), total));
    } else {
      rows.push(
        subtotal(
          withCount(
            t("total"),
            r.onAccount.reduce((n, a) => n + a.count, 0),
            fmt,
          ),
          total,
        ),
      );
    }
  }
  if (!isZero(r.codPendingUsd)) rows.push(line(t("codPending"), fmt.usd(text(r.codPendingUsd))));
  return section("onAccount", rows, fmt);
}

function deliveryAppsSection(r: Report, fmt: ReportFormat): Section {
  return section(
    "deliveryApps",
    r.byDeliveryApp.map((app) => line(withCount(app.name, app.count, fmt), fmt.usd(text(app.totalUsd)))),
    fmt,
  );
}

function discountsSection(r: Report, fmt: ReportFormat): Section {
  return section(
    "discounts",
    r.discountsByReason.map((d) => line(withCount(d.reason, d.count, fmt), fmt.usd(text(d.amountUsd)))),
    fmt,
  );
}

function employeeSalesSection(r: Report, fmt: ReportFormat): Section {
  const e = r.employeeSales;
  if (e.count <= 0) return null;
  const t = (name: string) => fmt.t(key(name));
  const rows = [
    line(t("employeeSales.count"), fmt.count(e.count)),
    line(t("employeeSales.paid"), fmt.usd(text(e.chargedUsd))),
    line(t("employeeSales.given"), fmt.usd(text(e.givenUsd))),
  ];
  for (const person of e.byEmployee) {
    rows.push(
      line(withCount(person.employeeName, person.count, fmt), fmt.usd(text(person.chargedUsd)), true),
      line(t("employeeSales.givenEach"), fmt.usd(text(person.givenUsd))),
    );
  }
  return section("employeeSales", rows, fmt);
}

function movementsSection(r: Report, fmt: ReportFormat): Section {
  const t = (name: string) => fmt.t(key(name));
  const word = { drop: t("movement.drop"), payout: t("movement.payout"), pay_in: t("movement.payIn") };
  const rows = r.cashMovements.map((m) => {
    const label = [fmt.dateTime(m.at), word[m.type], m.by, m.notes].filter((part) => part).join(" · ");
    const amount =
      m.currency !== "USD" && present(m.amountNative) ? fmt.money(text(m.amountNative), m.currency) : fmt.usd(text(m.amountUsd));
    return line(label, `${m.type === "pay_in" ? "+" : "-"}${amount}`);
  });
  return section("movements", rows, fmt);
}

function cashiersSection(r: Report, fmt: ReportFormat): Section {
  return section(
    "cashiers",
    r.cashiers.map((c) => line(withCount(c.name, c.saleCount, fmt), fmt.usd(text(c.totalUsd)))),
    fmt,
  );
}

function topItemsSection(r: Report, fmt: ReportFormat): Section {
  return section(
    "topItems",
    r.topItems.map((item) => line(`${item.name} × ${quantityText(item.quantity)}`, fmt.usd(text(item.totalUsd)))),
    fmt,
  );
}

function deliverySection(r: Report, layout: ShiftReportLayout, fmt: ReportFormat): Section {
  const t = (name: string) => fmt.t(key(name));
  const handIns = r.delivery.handIns;
  if (layout === "paper") {
    if (handIns.length === 0) return null;
    const rows: ReportRow[] = [
      { type: "tableHeader", columns: [t("driver"), t("deliveries"), t("cod"), t("feeKeptByDriver")] },
      ...handIns.map((h): ReportRow => ({
        type: "table",
        cells: [
          cell(h.driverName),
          cell(fmt.count(h.deliveries), "right"),
          cell(fmt.usd(text(h.codUsd)), "right"),
          cell(lessOrZero(h.feesKeptUsd, fmt), "right"),
        ],
      })),
    ];
    return section("delivery", rows, fmt);
  }
  const rows: ReportRow[] = r.delivery.byStatus.map((s) => line(fmt.t(key(`deliveryStatus.${s.status}`)), fmt.count(s.count)));
  for (const h of handIns) {
    rows.push(
      line(withCount(h.driverName, h.deliveries, fmt), fmt.usd(text(h.codUsd)), true),
      line(t("driverFeeKept"), lessOrZero(h.feesKeptUsd, fmt)),
      line(t("handedIn"), fmt.usd(text(h.handedInUsd))),
    );
    if (!isZero(h.voidedUsd)) rows.push(line(withCount(t("handedInVoided"), h.voidedDeliveries, fmt), fmt.usd(text(h.voidedUsd))));
  }
  return section("delivery", rows, fmt);
}

function commissionsSection(r: Report, fmt: ReportFormat): Section {
  const t = (name: string) => fmt.t(key(name));
  const rows: ReportRow[] = [];
  for (const c of r.commissions) {
    rows.push(
      line(withCount(c.employeeName, c.records, fmt), fmt.usd(text(c.commissionUsd)), true),
      line(t("commissionOnSales"), fmt.usd(text(c.saleUsd))),
    );
    if (!isZero(c.reversedUsd)) rows.push(line(t("commissionReversed"), lessOrZero(c.reversedUsd, fmt)));
  }
  return section("commissions", rows, fmt);
}

function listed(name: string, entries: { label: string; totalUsd: Money }[], count: number, fmt: ReportFormat): Section {
  if (entries.length === 0) return null;
  const rows = entries.map((entry) => line(entry.label, fmt.usd(text(entry.totalUsd))));
  rows.push(SEPARATOR, subtotal(withCount(fmt.t(key("total")), count, fmt), fmt.usd(sum(entries.map((entry) => entry.totalUsd)))));
  return section(name, rows, fmt);
}

function exceptionSections(r: Report, fmt: ReportFormat): Section[] {
  const t = (name: string, params?: Record<string, string>) => fmt.t(key(name), params);
  const carried = r.carriedOver.orders.map((o) => ({
    label: `${o.label} · ${o.itemCount === 1 ? t("oneItem") : t("items", { count: fmt.count(o.itemCount) })}`,
    totalUsd: o.totalUsd,
  }));
  const arrived = r.arrivedAfterClose.sales.map((s) => ({
    label: [s.transactionNumber, s.reason, s.approvedBy ? t("approvedBy", { name: s.approvedBy }) : null].filter((p) => p).join(" · "),
    totalUsd: s.totalUsd,
  }));
  const conflicts = r.offlineConflicts.sales.map((s) =>
    line(
      s.alsoSoldAs
        ? t("conflict.alsoSold", { number: s.transactionNumber, other: s.alsoSoldAs })
        : t("conflict.cancelled", { number: s.transactionNumber }),
      fmt.usd(text(s.totalUsd)),
    ),
  );
  return [
    listed("carriedOver", carried, r.carriedOver.count, fmt),
    listed("arrivedAfterClose", arrived, r.arrivedAfterClose.count, fmt),
    section("offlineConflicts", conflicts, fmt),
  ];
}

function extraSection(r: Report, layout: ShiftReportLayout, fmt: ReportFormat): Section {
  const t = (name: string) => fmt.t(key(name));
  const rows: ReportRow[] = [];
  if (layout === "paper") {
    const totals: [string, { totalUsd: Money }[]][] = [
      ["carriedOver", r.carriedOver.orders],
      ["arrivedAfterClose", r.arrivedAfterClose.sales],
      ["offlineConflicts", r.offlineConflicts.sales],
    ];
    for (const [name, entries] of totals) {
      if (entries.length > 0) {
        rows.push(line(withCount(t(`section.${name}`), entries.length, fmt), fmt.usd(sum(entries.map((e) => e.totalUsd)))));
      }
    }
    if (r.commissions.length > 0) {
      const records = r.commissions.reduce((n, c) => n + c.records, 0);
      rows.push(line(withCount(t("section.commissions"), records, fmt), fmt.usd(sum(r.commissions.map((c) => c.commissionUsd)))));
      const reversed = sum(r.commissions.map((c) => c.reversedUsd));
      if (!isZero(reversed)) rows.push(line(t("commissionReversed"), lessOrZero(reversed, fmt)));
    }
  } else {
    rows.push(line(t("billCount"), fmt.count(r.sales.count)));
  }
  if (r.unpaidBills.count > 0)
    rows.push(line(withCount(t("unpaidBills"), r.unpaidBills.count, fmt), fmt.usd(text(r.unpaidBills.totalUsd))));
  if (layout === "screen" && r.loyalty.pointsEarned > 0) rows.push(line(t("loyaltyEarned"), fmt.count(r.loyalty.pointsEarned)));
  return section("extra", rows, fmt);
}

/** The shift report in one of its two layouts; `fetchedAt` is when the data was read. */
export function shiftReportPayload(r: Report, layout: ShiftReportLayout, fetchedAt: number, fmt: ReportFormat): ReportPayload {
  const sections: Section[] =
    layout === "paper"
      ? [
          shiftSection(r, layout, fmt),
          drawerSection(r, layout, fmt),
          salesSection(r, layout, fmt),
          paymentsSection(r, fmt),
          onAccountSection(r, layout, fmt),
          deliveryAppsSection(r, fmt),
          deliverySection(r, layout, fmt),
          extraSection(r, layout, fmt),
        ]
      : [
          shiftSection(r, layout, fmt),
          drawerSection(r, layout, fmt),
          salesSection(r, layout, fmt),
          byOrderTypeSection(r, fmt),
          paymentsSection(r, fmt),
          refundsSection(r, fmt),
          onAccountSection(r, layout, fmt),
          deliveryAppsSection(r, fmt),
          discountsSection(r, fmt),
          employeeSalesSection(r, fmt),
          movementsSection(r, fmt),
          cashiersSection(r, fmt),
          topItemsSection(r, fmt),
          deliverySection(r, layout, fmt),
          commissionsSection(r, fmt),
          ...exceptionSections(r, fmt),
          extraSection(r, layout, fmt),
        ];
  return {
    title: fmt.t(key(r.status === "closed" ? "titleClosed" : "titleOpen")),
    headerLines: [labelled(fmt.t(key("printed")), fmt.dateTime(fetchedAt))],
    sections: sections.filter((s): s is ReportSection => s !== null),
    footerLines: [r.businessName],
  };
}
