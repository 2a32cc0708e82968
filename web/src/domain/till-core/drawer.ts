// The drawer arithmetic that leads to the expected cash of a shift, as rows
// of a key, a non-negative amount and a sign. The close dialog, the till
// reports and the shift report all show these rows.
import {
  type Decimal,
  ZERO,
  absValue,
  addValues,
  decimalToText,
  roundToScale,
  subtractValues,
  toDecimal,
} from "../../../../contract/rules/decimal";

export type RowSign = "+" | "-" | "";

export interface DrawerRow {
  key: DrawerRowKey;
  /** Decimal text, never negative. */
  amount: string;
  sign: RowSign;
}

export type DrawerRowKey =
  | "openingCash"
  | "cashSales"
  | "cashPayIns"
  | "codCollected"
  | "driverHandIns"
  | "driverFeesKept"
  | "voidedHandIns"
  | "cashRefunds"
  | "cashDrops"
  | "cashPayouts"
  | "liraAtRate";

type Money = number | string | null | undefined;

export interface DrawerInput {
  openingCash?: Money;
  drawerCashSalesUsd?: Money;
  codCollectedUsd?: Money;
  cashPayInsUsd?: Money;
  handInsCodUsd?: Money;
  handInsFeesUsd?: Money;
  voidedHandInsUsd?: Money;
  cashRefundsUsd?: Money;
  cashDropsUsd?: Money;
  cashPayoutsUsd?: Money;
  liraAtRateUsd?: Money;
  openingLbp?: Money;
  cashSalesLbp?: Money;
  cashPayInsLbp?: Money;
  cashRefundsLbp?: Money;
  cashDropsLbp?: Money;
  cashPayoutsLbp?: Money;
}

const absent = (value: Money): value is null | undefined => value === null || value === undefined;
const money = (value: Money): Decimal => (absent(value) ? ZERO : toDecimal(value, "amount"));

/** A row keeps its sign for an amount of zero or more; a negative amount shows its size with the sign flipped. */
export function signedRow(key: DrawerRowKey, amount: Decimal, sign: RowSign): DrawerRow {
  if (amount.units >= 0n) return { key, amount: decimalToText(amount), sign };
  return { key, amount: decimalToText(absValue(amount)), sign: sign === "-" ? "+" : "-" };
}

function codRows(input: DrawerInput): DrawerRow[] {
  if (absent(input.handInsCodUsd) || absent(input.handInsFeesUsd)) return [signedRow("codCollected", money(input.codCollectedUsd), "+")];
  const collected = subtractValues(
    addValues(subtractValues(money(input.codCollectedUsd), money(input.handInsCodUsd)), money(input.handInsFeesUsd)),
    money(input.voidedHandInsUsd),
  );
  return [
    signedRow("codCollected", { units: roundToScale(collected, 2), scale: 2 }, "+"),
    signedRow("driverHandIns", money(input.handInsCodUsd), "+"),
    signedRow("driverFeesKept", money(input.handInsFeesUsd), "-"),
    signedRow("voidedHandIns", money(input.voidedHandInsUsd), "+"),
  ];
}

const nonZero = (row: DrawerRow) => toDecimal(row.amount, "amount").units !== 0n;

/** The dollar rows: opening and cash sales always, the others only when not zero. */
export function dollarDrawerRows(input: DrawerInput): DrawerRow[] {
  const optional = [
    signedRow("cashPayIns", money(input.cashPayInsUsd), "+"),
    ...codRows(input),
    signedRow("cashRefunds", money(input.cashRefundsUsd), "-"),
    signedRow("cashDrops", money(input.cashDropsUsd), "-"),
    signedRow("cashPayouts", money(input.cashPayoutsUsd), "-"),
    signedRow("liraAtRate", money(input.liraAtRateUsd), "+"),
  ];
  return [
    signedRow("openingCash", money(input.openingCash), ""),
    signedRow("cashSales", money(input.drawerCashSalesUsd), "+"),
    ...optional.filter(nonZero),
  ];
}

/** The lira rows, each only when not zero. */
export function liraDrawerRows(input: DrawerInput): DrawerRow[] {
  return [
    signedRow("openingCash", money(input.openingLbp), ""),
    signedRow("cashSales", money(input.cashSalesLbp), "+"),
    signedRow("cashPayIns", money(input.cashPayInsLbp), "+"),
    signedRow("cashRefunds", money(input.cashRefundsLbp), "-"),
    signedRow("cashDrops", money(input.cashDropsLbp), "-"),
    signedRow("cashPayouts", money(input.cashPayoutsLbp), "-"),
  ].filter(nonZero);
}

export function drawerReconciliation(input: DrawerInput): { usd: DrawerRow[]; lbp: DrawerRow[] } {
  return { usd: dollarDrawerRows(input), lbp: liraDrawerRows(input) };
}
