import { describe, expect, it } from "vitest";
import type { PaymentTerm } from "../../../../../contract/server";
import { type Decimal, decimalToText, parseDecimal } from "../../decimal";
import { type BoxChoice, boxLabel, eligibleBoxes, keptBox } from "./boxes";
import { partyCellKey, type PartyCellState } from "./party-cell";
import { choiceForDays, readTermDays, termName } from "./payment-terms";
import { SEARCH_RULES, searchState } from "./search-rules";
import {
  type TenderRow,
  acceptsTyping,
  changeTenderRow,
  newTenderRow,
  payInFull,
  removeTenderRow,
  sentTenders,
  settleStatus,
} from "./tender-rows";
import { tenderWorth, tendersTotal } from "./tender-worth";

const text = (value: Decimal) => decimalToText(value);
const usd = (amount: string) => parseDecimal(amount, "amount");

describe("a tender's worth", () => {
  it.each([
    ["10", "USD", "", "10.00"],
    // On binary floats both of these round down to 10.00 and 1.00.
    ["10.005", "USD", "", "10.01"],
    ["1.005", "usd", "", "1.01"],
    ["١٢٫٥", "USD", "", "12.50"],
    ["4475000", "LBP", "89500", "50.00"],
    ["1000000", "LBP", "89500", "11.17"],
    ["100000", "lbp", "89500", "1.12"],
    // 7.5 ÷ 1500 is exactly 0.005: half up.
    ["7.5", "LBP", "1500", "0.01"],
    ["1000000", "LBP", "89500.5", "11.17"],
  ])("%s %s at %s is $%s", (amount, currency, rate, worth) => {
    expect(text(tenderWorth(amount, currency, rate))).toBe(worth);
  });

  it.each([
    ["", "USD", ""],
    ["0", "USD", ""],
    ["-5", "USD", ""],
    ["abc", "USD", ""],
    ["Infinity", "USD", ""],
    ["NaN", "USD", ""],
    ["12.5.1", "USD", ""],
    ["100000", "LBP", "0"],
    ["100000", "LBP", "-89500"],
    ["100000", "LBP", ""],
    ["100000", "LBP", "rate"],
  ])("%s %s at %s is worth nothing", (amount, currency, rate) => {
    expect(text(tenderWorth(amount, currency, rate))).toBe("0.00");
  });

  it("adds the rows' worths, each rounded on its own", () => {
    const rows = [
      { amount: "10.005", currency: "USD" },
      { amount: "4475000", currency: "LBP", exchangeRateUsdToLbp: "89500" },
      { amount: "7.5", currency: "LBP", exchangeRateUsdToLbp: "1500" },
      { amount: "-3", currency: "USD" },
    ];
    expect(text(tendersTotal(rows))).toBe("60.02");
    expect(text(tendersTotal([]))).toBe("0.00");
  });
});

describe("the boxes a tender may use", () => {
  const box = (id: string, kind: BoxChoice["kind"], currency: string, more: Partial<BoxChoice> = {}): BoxChoice => ({
    id,
    name: id,
    nameAr: null,
    kind,
    currency,
    ...more,
  });
  const boxes = [
    box("cash_usd", "cash", "USD"),
    box("cash_lbp", "cash", "LBP"),
    box("vault_usd", "vault", "USD", { allowReceipts: false }),
    box("bank_usd", "bank", "usd"),
    box("fresh_usd", "bank", "USD", { allowPayments: false }),
    box("bank_lbp", "bank", "LBP"),
    box("retired_usd", "cash", "USD", { isActive: false }),
    box("deleted_lbp", "bank", "LBP", { deletedAt: new Date("2026-01-01") }),
  ];
  const ids = (list: BoxChoice[]) => list.map((b) => b.id);

  it.each([
    ["USD", "cash", undefined, ["cash_usd", "vault_usd"]],
    ["usd", "cheque", undefined, ["bank_usd", "fresh_usd"]],
    ["LBP", "transfer", undefined, ["bank_lbp"]],
    ["LBP", "card", undefined, ["bank_lbp"]],
    ["USD", "cash", "receipt", ["cash_usd"]],
    ["USD", "transfer", "payment", ["bank_usd"]],
    ["EUR", "cash", undefined, []],
  ] as const)("%s by %s (%s): %j", (currency, method, direction, expected) => {
    expect(ids(eligibleBoxes(boxes, { currency, method }, direction))).toEqual(expected);
  });

  it("lists every live box while the currency or the method is not known", () => {
    const live = ["cash_usd", "cash_lbp", "vault_usd", "bank_usd", "fresh_usd", "bank_lbp"];
    expect(ids(eligibleBoxes(boxes, { currency: null, method: "cash" }))).toEqual(live);
    expect(ids(eligibleBoxes(boxes, { currency: "USD", method: "" }))).toEqual(live);
  });

  it.each([
    ["ar", { name: "Main cash", nameAr: "الصندوق" }, false, "الصندوق"],
    ["ar", { name: "Main cash", nameAr: "  " }, false, "Main cash"],
    ["ar", { name: "Main cash", nameAr: null }, true, "Main cash · USD"],
    ["fr", { name: "Main cash", nameAr: "الصندوق" }, true, "Main cash · USD"],
  ] as const)("in %s, %j is named %s", (language, names, withCurrency, label) => {
    expect(boxLabel({ ...box("x", "cash", "USD"), ...names }, language, withCurrency)).toBe(label);
  });

  it("keeps the chosen box while eligible, else takes the only one, else none", () => {
    const two = [box("a", "cash", "USD"), box("b", "vault", "USD")];
    expect(keptBox("b", two)).toBe("b");
    expect(keptBox("z", two)).toBeNull();
    expect(keptBox("z", [box("a", "cash", "USD")])).toBe("a");
    expect(keptBox(null, [box("a", "cash", "USD")])).toBe("a");
    expect(keptBox("a", [])).toBeNull();
  });
});

describe("tender rows", () => {
  const RATE = "89500";
  const row = (key: string, fields: Partial<TenderRow> = {}) => newTenderRow(key, fields, RATE);

  it("start in cash and dollars; a lira row takes the default rate", () => {
    expect(row("a")).toEqual({
      key: "a",
      method: "cash",
      currency: "USD",
      amount: "",
      exchangeRateUsdToLbp: "",
      treasuryAccountId: null,
      reference: "",
    });
    expect(row("b", { currency: "LBP" }).exchangeRateUsdToLbp).toBe(RATE);
  });

  it("clear the box when the method or currency changes, and fill a lira row's missing rate", () => {
    const boxed = row("a", { amount: "20", treasuryAccountId: "cash_usd" });
    expect(changeTenderRow(boxed, { amount: "25" }, RATE).treasuryAccountId).toBe("cash_usd");
    expect(changeTenderRow(boxed, { method: "cheque" }, RATE).treasuryAccountId).toBeNull();
    const lira = changeTenderRow(boxed, { currency: "LBP" }, RATE);
    expect(lira).toMatchObject({ currency: "LBP", treasuryAccountId: null, exchangeRateUsdToLbp: RATE, amount: "20" });
    expect(changeTenderRow({ ...lira, exchangeRateUsdToLbp: "90000" }, { method: "transfer" }, RATE).exchangeRateUsdToLbp).toBe("90000");
    // A rate emptied on a lira row is being retyped: it stays empty.
    expect(changeTenderRow(lira, { exchangeRateUsdToLbp: "" }, RATE).exchangeRateUsdToLbp).toBe("");
    expect(changeTenderRow(boxed, { currency: "LBP", treasuryAccountId: "bank_lbp" }, RATE).treasuryAccountId).toBe("bank_lbp");
  });

  it("keep at least one row", () => {
    const rows = [row("a"), row("b")];
    expect(removeTenderRow(rows, "a").map((r) => r.key)).toEqual(["b"]);
    expect(removeTenderRow(removeTenderRow(rows, "a"), "b").map((r) => r.key)).toEqual(["b"]);
  });

  it("pay in full by making the dollar row carry what the other rows leave", () => {
    const lira = row("l", { currency: "LBP", amount: "4475000" });
    const cases: [TenderRow[], string, string[]][] = [
      [[row("d"), lira], "120.456", ["70.46", "4475000"]],
      [[row("d", { amount: "30" }), row("e", { amount: "20" })], "100", ["80.00", "20"]],
      [[lira], "80", ["4475000", "30.00"]],
      [[lira], "50", ["4475000", ""]],
      [[], "12.5", ["12.50"]],
    ];
    for (const [rows, total, amounts] of cases) {
      expect(payInFull(rows, usd(total), "new").map((r) => r.amount)).toEqual(amounts);
    }
    expect(payInFull([lira], usd("80"), "new")[1]).toMatchObject({ key: "new", currency: "USD", method: "cash" });
  });

  it("are settled within half a cent of what is due", () => {
    const paid = (amount: string) => [row("a", { amount })];
    expect(settleStatus(paid("99.99"), usd("100"))).toEqual({ kind: "owed", amount: usd("0.01") });
    expect(settleStatus(paid("100"), usd("100"))).toEqual({ kind: "settled" });
    expect(settleStatus(paid("100"), usd("100.005"))).toEqual({ kind: "settled" });
    expect(settleStatus(paid("100.01"), usd("100"))).toEqual({ kind: "over", amount: usd("0.01") });
  });

  it("are sent only when worth something, the rate only on lira rows, the box and reference when given", () => {
    const rows = [
      row("a", { amount: "12.5", treasuryAccountId: "cash_usd", reference: "  " }),
      row("b", { amount: "0" }),
      row("c", { currency: "LBP", amount: "٨٩٥٠٠", method: "transfer", reference: " TR-7 " }),
      row("d", { currency: "LBP", amount: "100", exchangeRateUsdToLbp: "0" }),
      row("e", { amount: "5", exchangeRateUsdToLbp: "90000" }),
    ];
    expect(sentTenders(rows)).toEqual([
      { method: "cash", currency: "USD", amount: "12.50", treasuryAccountId: "cash_usd" },
      { method: "transfer", currency: "LBP", amount: "89500.00", exchangeRateUsdToLbp: "89500", reference: "TR-7" },
      { method: "cash", currency: "USD", amount: "5.00" },
    ]);
  });

  it.each([
    ["", 2, true],
    ["12", 2, true],
    ["12.", 2, true],
    [".5", 2, true],
    ["12.34", 2, true],
    ["١٢٫٣٤", 2, true],
    ["12.345", 2, false],
    ["89500.123456", 6, true],
    ["89500.1234567", 6, false],
    ["1.2.3", 2, false],
    ["-1", 2, false],
    ["1e3", 2, false],
    ["12 ", 2, false],
  ])("typing %j with %i decimals is taken: %s", (typed, decimals, taken) => {
    expect(acceptsTyping(typed, decimals)).toBe(taken);
  });
});

describe("the search rules", () => {
  it.each([
    ["", SEARCH_RULES.customerEntry, { kind: "idle" }],
    ["   ", SEARCH_RULES.customerEntry, { kind: "idle" }],
    [" a ", SEARCH_RULES.customerEntry, { kind: "short" }],
    [" ab ", SEARCH_RULES.customerEntry, { kind: "query", query: "ab" }],
    ["سم", SEARCH_RULES.supplierEntry, { kind: "query", query: "سم" }],
    ["ab", SEARCH_RULES.productEntry, { kind: "short" }],
    ["abc", SEARCH_RULES.productEntry, { kind: "query", query: "abc" }],
  ])("%j by %j is %j", (typed, rule, state) => {
    expect(searchState(typed, rule)).toEqual(state);
  });
});

describe("the payment terms", () => {
  const term = (id: string, days: number, isDefault = false, nameAr: string | null = null): PaymentTerm => ({
    id,
    name: `Net ${days}`,
    nameAr,
    days,
    isDefault,
  });
  const terms = [term("a", 30), term("b", 30, true, "خلال ٣٠ يومًا"), term("c", 60)];

  it("show days as the term of those days (the default first), custom, or not set", () => {
    expect(choiceForDays(30, terms)).toEqual({ kind: "term", term: terms[1] });
    expect(choiceForDays(60, terms)).toEqual({ kind: "term", term: terms[2] });
    expect(choiceForDays(45, terms)).toEqual({ kind: "custom" });
    expect(choiceForDays(0, terms)).toEqual({ kind: "custom" });
    expect(choiceForDays(null, terms)).toEqual({ kind: "unset" });
  });

  it("are named in Arabic in an Arabic interface when they have an Arabic name", () => {
    expect([termName(terms[1]!, "ar"), termName(terms[0]!, "ar"), termName(terms[1]!, "fr")]).toEqual(["خلال ٣٠ يومًا", "Net 30", "Net 30"]);
  });

  it.each([
    ["", null],
    ["  ", null],
    ["0", 0],
    [" 45 ", 45],
    ["٣٦٥", 365],
    ["366", "invalid"],
    ["-1", "invalid"],
    ["4.5", "invalid"],
    ["1000", "invalid"],
    ["ten", "invalid"],
  ])("typed days %j read %j", (typed, days) => {
    expect(readTermDays(typed)).toBe(days);
  });
});

describe("the party search cell's keys", () => {
  const state = (over: Partial<PartyCellState> = {}): PartyCellState => ({
    highlighted: 0,
    results: 3,
    settled: true,
    canCreate: true,
    typed: " Nadia ",
    ...over,
  });

  it.each([
    ["ArrowDown", state(), { kind: "move", highlighted: 1 }],
    ["ArrowDown", state({ highlighted: 2 }), { kind: "move", highlighted: 2 }],
    ["ArrowUp", state(), { kind: "move", highlighted: 0 }],
    ["ArrowDown", state({ results: 0 }), { kind: "none" }],
    ["Enter", state({ highlighted: 1 }), { kind: "pick", index: 1 }],
    ["Enter", state({ results: 0 }), { kind: "create", name: "Nadia" }],
    ["Enter", state({ results: 0, canCreate: false }), { kind: "none" }],
    ["Enter", state({ results: 0, settled: false }), { kind: "none" }],
    ["Enter", state({ results: 0, typed: "  " }), { kind: "none" }],
    ["F2", state(), { kind: "create", name: "Nadia" }],
    ["F2", state({ canCreate: false }), { kind: "none" }],
    ["Escape", state(), { kind: "close" }],
    ["a", state(), { kind: "none" }],
  ] as const)("%s in %j: %j", (key, at, outcome) => {
    expect(partyCellKey(key, at)).toEqual(outcome);
  });
});
