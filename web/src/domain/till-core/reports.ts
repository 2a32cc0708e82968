// The till's X and Z reports as print records, built over the server's
// answers: the section builders (also used by the close dialog's summary)
// and the two payloads. Texts come through `t` and amounts through the
// formatters passed in, so the same payload is drawn on screen and printed.
import type { Translate } from "../../../../contract/rules/errors";
import { type DrawerInput, dollarDrawerRows, liraDrawerRows } from "./drawer";
import { decimalToText, subtractValues } from "../../../../contract/rules/decimal";
import {
  type Money,
  type ReportFormat,
  type ReportPayload,
  type ReportRow,
  type ReportSection,
  type ScreenRow,
  type ScreenSection,
  SEPARATOR,
  above0,
  cell,
  dec,
  drawerLine,
  isZero,
  labelled,
  less,
  line,
  nonNull,
  present,
  quantityText,
  subtotal,
  text,
  toned,
  withCount,
} from "./report-rows";

export type { ReportFormat, ReportPayload, ReportRow, ReportSection, ScreenRow, ScreenSection, TableCell } from "./report-rows";

export interface RoundingFigures {
  roundingUsd?: Money;
  priceConversionUsd?: Money;
}

/** "Rounding (included)" less the lira price conversion, and the conversion, each only when not zero. */
export function roundingRows(figures: RoundingFigures, fmt: ReportFormat): ReportRow[] {
  const rounding = subtractValues(dec(figures.roundingUsd), dec(figures.priceConversionUsd));
  const rows: ReportRow[] = [];
  if (rounding.units !== 0n) rows.push(line(fmt.t("reports.rounding"), fmt.usd(decimalToText(rounding))));
  if (!isZero(figures.priceConversionUsd)) rows.push(line(fmt.t("reports.priceConversion"), fmt.usd(text(figures.priceConversionUsd))));
  return rows;
}

export interface SalesSettlement {
  cashUsd?: Money;
  cardUsd?: Money;
  codCollectedUsd?: Money;
  codPendingUsd?: Money;
  codCancelledUsd?: Money;
  onAccountUsd?: Money;
  creditsUsd?: Money;
  returnsUsd?: Money;
  salesUsd?: Money;
}

export interface PaymentFigures {
  cashPaymentsUsd?: Money;
  cardPaymentsUsd?: Money;
  codPendingUsd?: Money;
  salesSettlement?: SalesSettlement | null;
}

export function paymentBreakdownSection(figures: PaymentFigures, fmt: ReportFormat): ReportSection {
  const t = fmt.t;
  const s = figures.salesSettlement;
  const rows: ReportRow[] = [];
  if (!s) {
    rows.push(
      line(t("reports.cashPayments"), fmt.usd(text(figures.cashPaymentsUsd))),
      line(t("reports.cardPayments"), fmt.usd(text(figures.cardPaymentsUsd))),
    );
    if (above0(figures.codPendingUsd)) rows.push(line(t("reports.codPending"), fmt.usd(text(figures.codPendingUsd))));
    return { title: t("reports.section.paymentBreakdown"), rows };
  }
  rows.push(line(t("reports.cashPayments"), fmt.usd(text(s.cashUsd))), line(t("reports.cardPayments"), fmt.usd(text(s.cardUsd))));
  const optional: [string, Money][] = [
    ["reports.codCollected", s.codCollectedUsd],
    ["reports.codPending", s.codPendingUsd],
    ["reports.codCancelled", s.codCancelledUsd],
    ["reports.onAccount", s.onAccountUsd],
    ["reports.credits", s.creditsUsd],
  ];
  for (const [key, amount] of optional) if (!isZero(amount)) rows.push(line(t(key), fmt.usd(text(amount))));
  if (!isZero(s.returnsUsd)) rows.push(line(t("reports.totalReturns"), less(s.returnsUsd, fmt)));
  rows.push(SEPARATOR, subtotal(t("reports.netSales"), fmt.usd(decimalToText(subtractValues(dec(s.salesUsd), dec(s.returnsUsd))))));
  return { title: t("reports.section.paymentBreakdown"), rows };
}

export function deliverySection(feesUsd: Money, keptUsd: Money, showKept: boolean, fmt: ReportFormat): ReportSection | null {
  if (!above0(feesUsd) && !above0(keptUsd)) return null;
  const rows = [line(fmt.t("reports.deliveryFees"), fmt.usd(text(feesUsd)))];
  if (showKept) rows.push(line(fmt.t("reports.deliveryFeesKept"), fmt.usd(text(keptUsd))));
  return { title: fmt.t("reports.section.delivery"), rows };
}

export interface EmployeeSales {
  count?: number | null;
  chargedUsd?: Money;
  givenUsd?: Money;
}

export function employeeSalesSection(sales: EmployeeSales | null | undefined, fmt: ReportFormat): ReportSection | null {
  if (!sales || !((sales.count ?? 0) > 0)) return null;
  return {
    title: fmt.t("reports.section.employeeSales"),
    rows: [
      line(fmt.t("reports.employeeSalesCount"), fmt.count(sales.count!)),
      line(fmt.t("reports.employeePaid"), fmt.usd(text(sales.chargedUsd))),
      line(fmt.t("reports.employeeGiven"), fmt.usd(text(sales.givenUsd))),
    ],
  };
}

export interface LiraDrawerFigures extends DrawerInput {
  expectedLbp?: Money;
  closingLbp?: Money;
  discrepancyLbp?: Money;
}

export function liraDrawerSection(figures: LiraDrawerFigures, fmt: ReportFormat): ReportSection | null {
  const rows = liraDrawerRows(figures).map((row) => drawerLine(row, fmt.money(row.amount, "LBP"), fmt));
  if (rows.length === 0 && isZero(figures.expectedLbp) && !present(figures.closingLbp)) return null;
  if (!present(figures.liraAtRateUsd))
    rows.push(SEPARATOR, subtotal(fmt.t("reports.expectedLira"), fmt.money(text(figures.expectedLbp), "LBP")));
  if (present(figures.closingLbp)) rows.push(line(fmt.t("reports.countedLira"), fmt.money(text(figures.closingLbp), "LBP")));
  if (present(figures.discrepancyLbp)) rows.push(line(fmt.t("reports.liraDifference"), fmt.money(text(figures.discrepancyLbp), "LBP")));
  return { title: fmt.t("reports.section.liraDrawer"), rows };
}

export interface Tender {
  method: string;
  currency: string;
  count: number;
  amountUsd?: Money;
  amountNative?: Money;
}

export interface ChangeGiven {
  amount: Money;
  currency: string;
}

const METHOD_WORDS = new Set(["cash", "card", "cod", "split"]);

export function methodWord(method: string, fmt: ReportFormat): string {
  return METHOD_WORDS.has(method) ? fmt.t(`reports.method.${method}`) : method;
}

export function tendersSection(
  tenders: readonly Tender[],
  change: ChangeGiven | readonly ChangeGiven[] | null | undefined,
  fmt: ReportFormat,
): ReportSection {
  const rows = tenders.map((tender) =>
    line(
      withCount(`${methodWord(tender.method, fmt)} ${tender.currency}`, tender.count, fmt),
      tender.currency === "USD" ? fmt.usd(text(tender.amountUsd)) : fmt.money(text(tender.amountNative), tender.currency),
    ),
  );
  const changes: readonly ChangeGiven[] = change
    ? Array.isArray(change)
      ? (change as readonly ChangeGiven[])
      : [change as ChangeGiven]
    : [];
  for (const given of changes) rows.push(line(fmt.t("reports.changeGiven"), fmt.money(text(given.amount), given.currency)));
  return { title: fmt.t("reports.section.tenders"), rows };
}

export interface CategoryFigures {
  rows: { name: string | null; nameAr?: string | null; quantity: Money; netUsd: Money }[];
  notOnLinesUsd?: Money;
  netUsd: Money;
}

export function categoriesSection(categories: CategoryFigures, fmt: ReportFormat): ReportSection {
  const t = fmt.t;
  const rows: ReportRow[] = [{ type: "tableHeader", columns: [t("reports.category"), t("reports.quantity"), t("reports.revenue")] }];
  for (const category of categories.rows) {
    const name = (fmt.arabic && category.nameAr) || category.name || t("reports.noCategory");
    rows.push({
      type: "table",
      cells: [cell(name), cell(quantityText(category.quantity), "right"), cell(fmt.usd(text(category.netUsd)), "right")],
    });
  }
  if (!isZero(categories.notOnLinesUsd)) rows.push(line(t("reports.notOnALine"), fmt.usd(text(categories.notOnLinesUsd))));
  rows.push(SEPARATOR, subtotal(t("reports.netSalesUsd"), fmt.usd(text(categories.netUsd))));
  return { title: t("reports.section.categories"), rows };
}

export function scopeText(registerName: string | null | undefined, locationName: string | null | undefined, t: Translate): string {
  if (registerName && locationName) return `${registerName} · ${locationName}`;
  return registerName || locationName || t("reports.wholeBusiness");
}

export interface ShiftSummary extends DrawerInput, RoundingFigures, PaymentFigures {
  registerName?: string | null;
  cashierName?: string | null;
  openedAt?: string | number | Date | null;
  closedAt?: string | number | Date | null;
  transactionCount?: number | null;
  returnCount?: number | null;
  totalSalesUsd?: Money;
  totalReturnsUsd?: Money;
  deliveryFeesUsd?: Money;
  driverFeesKeptUsd?: Money;
  employeeSales?: EmployeeSales | null;
  expectedCash?: Money;
  expectedLbp?: Money;
  closingCash?: Money;
  closingLbp?: Money;
  discrepancy?: Money;
  discrepancyLbp?: Money;
}

export interface ReportMeta {
  businessName: string;
  /** When the data was fetched. */
  fetchedAt: number;
}

/** The dollar drawer rows down to the expected cash. */
function cashDrawerRows(summary: ShiftSummary, fmt: ReportFormat): ReportRow[] {
  const rows = dollarDrawerRows(summary).map((row) => drawerLine(row, fmt.usd(row.amount), fmt));
  rows.push(SEPARATOR, subtotal(fmt.t("reports.expectedCash"), fmt.usd(text(summary.expectedCash))));
  return rows;
}

function xDeliverySection(summary: ShiftSummary, fmt: ReportFormat): ReportSection | null {
  // With the drivers' hand-ins in the drawer rows, the fees they kept are shown there.
  return deliverySection(summary.deliveryFeesUsd, summary.driverFeesKeptUsd, !above0(summary.handInsFeesUsd), fmt);
}

/** The X report: the running figures of the open shift. */
export function xReportPayload(summary: ShiftSummary, meta: ReportMeta, fmt: ReportFormat): ReportPayload {
  const t = fmt.t;
  const net = subtractValues(dec(summary.totalSalesUsd), dec(summary.totalReturnsUsd));
  const cashDrawer = cashDrawerRows(summary, fmt);
  const sections: (ReportSection | null)[] = [
    {
      title: t("reports.section.netSales"),
      rows: [
        line(t("reports.totalSales"), fmt.usd(text(summary.totalSalesUsd))),
        line(t("reports.totalReturns"), less(summary.totalReturnsUsd, fmt)),
        SEPARATOR,
        subtotal(t("reports.netSales"), fmt.usd(decimalToText(net))),
        ...roundingRows(summary, fmt),
      ],
    },
    {
      title: t("reports.section.transactions"),
      rows: [
        line(t("reports.sales"), fmt.count(summary.transactionCount ?? 0)),
        line(t("reports.returns"), fmt.count(summary.returnCount ?? 0)),
      ],
    },
    paymentBreakdownSection(summary, fmt),
    xDeliverySection(summary, fmt),
    employeeSalesSection(summary.employeeSales, fmt),
    { title: t("reports.section.cashDrawer"), rows: cashDrawer },
    liraDrawerSection(summary, fmt),
  ];
  return {
    title: t("reports.xTitle"),
    headerLines: [fmt.dateTime(meta.fetchedAt)],
    sections: sections.filter(nonNull),
    footerLines: [
      meta.businessName,
      labelled(t("reports.register"), summary.registerName ?? ""),
      labelled(t("reports.cashier"), summary.cashierName ?? ""),
      labelled(t("reports.opened"), summary.openedAt ? fmt.dateTime(summary.openedAt) : ""),
      labelled(t("reports.generated"), fmt.dateTime(meta.fetchedAt)),
    ],
  };
}

/**
 * What the X report's screen shows under its tiles: the payment breakdown,
 * delivery, the cash drawer with the count and its difference once there is
 * one (green only when the drawer was exactly right), employee sales and the
 * lira drawer.
 */
export function xReportScreenSections(summary: ShiftSummary, fmt: ReportFormat): ScreenSection[] {
  const t = fmt.t;
  const cashDrawer: ScreenRow[] = cashDrawerRows(summary, fmt);
  if (present(summary.closingCash)) cashDrawer.push(line(t("reports.closingCash"), fmt.usd(text(summary.closingCash))));
  if (present(summary.discrepancy)) {
    const row = line(t("reports.discrepancy"), fmt.usd(text(summary.discrepancy)), true);
    cashDrawer.push(toned(row, isZero(summary.discrepancy) ? "positive" : "destructive"));
  }
  const sections: (ScreenSection | null)[] = [
    paymentBreakdownSection(summary, fmt),
    xDeliverySection(summary, fmt),
    { title: t("reports.section.cashDrawer"), rows: cashDrawer },
    employeeSalesSection(summary.employeeSales, fmt),
    liraDrawerSection(summary, fmt),
  ];
  return sections.filter(nonNull);
}

export interface TopItem {
  productName: string;
  variantSku?: string | null;
  totalQuantity: Money;
  totalUsd: Money;
}

/** A product as the top items name it, its SKU in parentheses. */
export function topItemName(item: TopItem): string {
  return item.variantSku ? `${item.productName} (${item.variantSku})` : item.productName;
}

export interface DailySummary extends RoundingFigures {
  date: string;
  scope?: { registerName?: string | null; locationName?: string | null } | null;
  transactionCount?: number | null;
  returnCount?: number | null;
  totalSalesUsd?: Money;
  totalSales?: Money;
  totalReturnsUsd?: Money;
  totalReturns?: Money;
  netSalesUsd?: Money;
  averageTransactionUsd?: Money;
  deliveryFeesUsd?: Money;
  driverFeesKeptUsd?: Money;
  tenders?: Tender[];
  change?: ChangeGiven | ChangeGiven[] | null;
  employeeSales?: EmployeeSales | null;
  categories?: CategoryFigures | null;
  topItems?: TopItem[];
}

/** The Z report: the day's summary for this till, a location or the whole business. */
export function zReportPayload(daily: DailySummary, meta: ReportMeta, fmt: ReportFormat): ReportPayload {
  const t = fmt.t;
  const sales = daily.totalSalesUsd ?? daily.totalSales;
  const returns = daily.totalReturnsUsd ?? daily.totalReturns;
  const topItems: ReportRow[] = [{ type: "tableHeader", columns: [t("reports.product"), t("reports.quantity"), t("reports.revenue")] }];
  for (const item of daily.topItems ?? []) {
    topItems.push({
      type: "table",
      cells: [cell(topItemName(item)), cell(quantityText(item.totalQuantity), "right"), cell(fmt.usd(text(item.totalUsd)), "right")],
    });
  }
  const sections: (ReportSection | null)[] = [
    {
      title: t("reports.section.transactions"),
      rows: [
        line(t("reports.sales"), fmt.count(daily.transactionCount ?? 0)),
        line(t("reports.returns"), fmt.count(daily.returnCount ?? 0)),
        line(t("reports.totalSales"), fmt.usd(text(sales))),
        line(t("reports.totalReturns"), less(returns, fmt)),
        SEPARATOR,
        subtotal(t("reports.netSalesUsd"), fmt.usd(text(daily.netSalesUsd))),
        ...roundingRows(daily, fmt),
        line(t("reports.averageTransaction"), fmt.usd(text(daily.averageTransactionUsd))),
      ],
    },
    tendersSection(daily.tenders ?? [], daily.change, fmt),
    deliverySection(daily.deliveryFeesUsd, daily.driverFeesKeptUsd, true, fmt),
    employeeSalesSection(daily.employeeSales, fmt),
    daily.categories ? categoriesSection(daily.categories, fmt) : null,
    { title: t("reports.section.topItems"), rows: topItems },
  ];
  return {
    title: t("reports.zTitle"),
    headerLines: [`${daily.date} · ${scopeText(daily.scope?.registerName, daily.scope?.locationName, t)}`],
    sections: sections.filter(nonNull).filter((section) => section.rows.length > 0),
    footerLines: [meta.businessName, labelled(t("reports.generated"), fmt.dateTime(meta.fetchedAt))],
  };
}

/** What the Z report's screen shows between its tiles and its top items: delivery when there were fees, tenders, categories, employee sales. */
export function zReportScreenSections(daily: DailySummary, fmt: ReportFormat): ScreenSection[] {
  const sections: (ScreenSection | null)[] = [
    deliverySection(daily.deliveryFeesUsd, daily.driverFeesKeptUsd, true, fmt),
    tendersSection(daily.tenders ?? [], daily.change, fmt),
    daily.categories ? categoriesSection(daily.categories, fmt) : null,
    employeeSalesSection(daily.employeeSales, fmt),
  ];
  return sections.filter(nonNull).filter((section) => section.rows.length > 0);
}
