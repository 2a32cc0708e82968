import { describe, expect, it } from "vitest";
import { ServerCallError } from "../lib/call-error";
import {
  amountBlocksRecord,
  cashActions,
  drawerEventRequest,
  movementQueued,
  movementRefusal,
  noSaleRequest,
  overrideRequest,
  payoutBlocked,
  pressRecord,
  readDrawerAmount,
  readPayout,
} from "./drawer-movement";

const OWNER = { shiftId: "shift-1", registerId: "reg-1", userId: "user-1" };
const person = (...permissions: string[]) => ({ permissions });

describe("the amount of a drawer movement", () => {
  it.each([
    // Dollars to the cent, written as the request carries them.
    ["12.5", "USD", "en", { ok: true, amount: "12.50" }],
    ["0.01", "USD", "en", { ok: true, amount: "0.01" }],
    ["12.500", "USD", "en", { ok: true, amount: "12.50" }],
    ["1,250.75", "USD", "en", { ok: true, amount: "1250.75" }],
    ["12,50", "USD", "fr", { ok: true, amount: "12.50" }],
    ["١٢٫٥", "USD", "ar", { ok: true, amount: "12.50" }],
    ["50,000", "LBP", "en", { ok: true, amount: "50000" }],
    ["50 000", "LBP", "fr", { ok: true, amount: "50000" }],
    ["99999999.99", "USD", "en", { ok: true, amount: "99999999.99" }],
    // Nothing, zero and below zero keep the button disabled.
    ["  ", "USD", "en", { ok: false, problem: "empty" }],
    ["0", "USD", "en", { ok: false, problem: "notPositive" }],
    ["0.00", "LBP", "en", { ok: false, problem: "notPositive" }],
    ["-0", "USD", "en", { ok: false, problem: "notPositive" }],
    ["-5", "USD", "en", { ok: false, problem: "notPositive" }],
    ["\u22125", "LBP", "en", { ok: false, problem: "notPositive" }],
    // What a number field would read as something else is refused, never rounded.
    ["1e3", "USD", "en", { ok: false, problem: "invalidAmount" }],
    ["Infinity", "USD", "en", { ok: false, problem: "invalidAmount" }],
    ["abc", "USD", "en", { ok: false, problem: "invalidAmount" }],
    ["-abc", "USD", "en", { ok: false, problem: "invalidAmount" }],
    ["12.345", "USD", "en", { ok: false, problem: "invalidAmount" }],
    ["12,50", "USD", "en", { ok: false, problem: "invalidAmount" }],
    ["1500.5", "LBP", "en", { ok: false, problem: "invalidAmount" }],
    ["100000000", "USD", "en", { ok: false, problem: "invalidAmount" }],
    ["10000000000", "LBP", "en", { ok: false, problem: "invalidAmount" }],
  ] as const)("%j in %s (%s) reads %j", (typed, currency, language, read) => {
    expect(readDrawerAmount(typed, currency, language)).toEqual(read);
  });

  it("keeps the record button for what can be answered on the press", () => {
    expect(amountBlocksRecord(readDrawerAmount("", "USD", "en"))).toBe(true);
    expect(amountBlocksRecord(readDrawerAmount("-3", "USD", "en"))).toBe(true);
    expect(amountBlocksRecord(readDrawerAmount("abc", "USD", "en"))).toBe(false);
    expect(amountBlocksRecord(readDrawerAmount("3", "USD", "en"))).toBe(false);
  });
});

describe("a payout", () => {
  it.each([
    ["20", "  Cleaning supplies ", { ok: true, amount: "20.00", reason: "Cleaning supplies" }, false],
    ["20", "   ", { ok: false, problem: "reasonRequired" }, true],
    ["abc", "", { ok: false, problem: "invalidAmount" }, false],
    ["0", "Supplies", { ok: false, problem: "notPositive" }, true],
  ] as const)("of %j for %j reads %j", (typed, reason, entry, blocked) => {
    expect(readPayout(typed, reason, "USD", "en")).toEqual(entry);
    expect(payoutBlocked(typed, reason, "USD", "en")).toBe(blocked);
  });
});

describe("the request of a drawer movement", () => {
  it("sends lira as a zero dollar amount with the lira beside it", () => {
    const request = drawerEventRequest(OWNER, { type: "drop", amount: "50000", currency: "LBP", notes: "  " });
    expect(request).toEqual({ ...OWNER, type: "drop", amount: 0, currency: "LBP", amountNative: 50000 });
  });

  it("sends dollars in the amount, with the notes trimmed", () => {
    const request = drawerEventRequest(OWNER, { type: "pay_in", amount: "0.10", currency: "USD", notes: " Change from the safe " });
    expect(request).toEqual({ ...OWNER, type: "pay_in", amount: 0.1, notes: "Change from the safe" });
  });

  it("opens the drawer with no money and its note", () => {
    expect(noSaleRequest(OWNER, "No sale - drawer opened")).toEqual({
      ...OWNER,
      type: "no_sale",
      amount: 0,
      notes: "No sale - drawer opened",
    });
  });

  it("repeats the same movement past the box check", () => {
    const first = drawerEventRequest(OWNER, { type: "payout", amount: "30", currency: "USD", notes: "Ice" });
    expect(overrideRequest(first)).toEqual({ ...first, allowNegativeBox: true });
    expect(first).not.toHaveProperty("allowNegativeBox");
  });

  it.each([
    [
      "a lira drop",
      { type: "drop", typed: "50,000", currency: "LBP", notes: "" },
      { send: { ...OWNER, type: "drop", amount: 0, currency: "LBP", amountNative: 50000 } },
    ],
    [
      "a payout with its reason",
      { type: "payout", typed: "12.5", currency: "USD", notes: " Ice " },
      { send: { ...OWNER, type: "payout", amount: 12.5, notes: "Ice" } },
    ],
    ["a pay in typed in letters", { type: "pay_in", typed: "ten", currency: "USD", notes: "" }, { problem: "invalidAmount" }],
    ["a drop of nothing", { type: "drop", typed: "", currency: "USD", notes: "" }, { problem: "invalidAmount" }],
    ["a payout without a reason", { type: "payout", typed: "12.5", currency: "USD", notes: " " }, { problem: "reasonRequired" }],
    ["a payout in letters without a reason", { type: "payout", typed: "x", currency: "USD", notes: "" }, { problem: "invalidAmount" }],
  ] as const)("on the press sends or refuses %s", (_, form, press) => {
    expect(pressRecord(OWNER, form, "en")).toEqual(press);
  });

  it("tells a movement the till kept from one the server recorded", () => {
    expect(movementQueued({ queued: true, id: "q" })).toBe(true);
    expect(movementQueued({ success: true, id: "dev_1" })).toBe(false);
    expect(movementQueued(null)).toBe(false);
  });
});

describe("who may move cash", () => {
  it.each([
    [[], { drop: false, payIn: false, payout: false, noSale: false, endShift: false }],
    [["pos.cash.drop"], { drop: true, payIn: true, payout: false, noSale: true, endShift: false }],
    [["pos.cash.payout", "pos.shift.close"], { drop: false, payIn: false, payout: true, noSale: false, endShift: true }],
  ])("holding %j", (permissions, actions) => {
    expect(cashActions(person(...permissions))).toEqual(actions);
  });

  it("lets no one without a session do anything", () => {
    expect(Object.values(cashActions(null)).some(Boolean)).toBe(false);
  });
});

describe("a refused movement", () => {
  const accountant = person("pos.cash.drop", "admin.accounting.post");
  const cashier = person("pos.cash.drop");
  const refusal = (message: string, code?: string) => new ServerCallError(message, { data: code ? { code } : null });

  it("offers the override of the box check once, and only to who may post to the books", () => {
    const boxRefusal = refusal("NEGATIVE_BOX: The cash box would go below zero (-12.00).");
    expect(movementRefusal(boxRefusal, accountant, false)).toEqual({
      kind: "box",
      text: "The cash box would go below zero (-12.00).",
      mayOverride: true,
    });
    expect(movementRefusal(boxRefusal, cashier, false)).toMatchObject({ kind: "box", mayOverride: false });
    expect(movementRefusal(boxRefusal, accountant, true)).toMatchObject({ kind: "box", mayOverride: false });
  });

  it.each([
    ["a box refusal with nothing after its mark", refusal("NEGATIVE_BOX:"), { kind: "box", text: "", mayOverride: true }],
    ["a refused right", refusal("Not for you", "FORBIDDEN"), { kind: "notAllowed" }],
    ["a right named by the server", refusal("Permission 'pos.cash.payout' required"), { kind: "notAllowed" }],
    ["a backdated refusal", refusal("BACKDATED: The period is closed.", "BAD_REQUEST"), { kind: "message", text: "The period is closed." }],
    ["any other refusal", refusal("This shift is already closed.", "CONFLICT"), { kind: "message", text: "This shift is already closed." }],
    ["a failure with no words", new ServerCallError(""), { kind: "message", text: "" }],
  ])("reads %s", (_, error, read) => {
    expect(movementRefusal(error, accountant, false)).toEqual(read);
  });
});
