import { describe, expect, it } from "vitest";
import { ServerCallError } from "../lib/call-error";
import { drawerEventLook, drawerEventMoney, drawerLogFailure, newestFirst } from "./drawer-log";

describe("a drawer event in the log", () => {
  it.each([
    ["drop", { known: true, kind: "drop", tone: "primary" }],
    ["no_sale", { known: true, kind: "no_sale", tone: "none" }],
    ["opening", { known: true, kind: "opening", tone: "muted" }],
    ["float_moved", { known: false, raw: "float_moved", tone: "none" }],
  ])("of type %s looks %j", (type, look) => {
    expect(drawerEventLook(type)).toEqual(look);
  });

  it.each([
    ["a lira drop in lira", { amount: 0, currency: "LBP", amountNative: 50000 }, { currency: "LBP", amount: "50000" }],
    ["lira sent as text", { amount: "0.00", currency: "LBP", amountNative: "1500000.00" }, { currency: "LBP", amount: "1500000.00" }],
    ["dollars", { amount: 25.5, currency: "USD", amountNative: 25.5 }, { currency: "USD", amount: "25.5" }],
    ["an event without a currency", { amount: "12.00" }, { currency: "USD", amount: "12.00" }],
    ["lira whose own amount is missing", { amount: 3.35, currency: "LBP", amountNative: null }, { currency: "USD", amount: "3.35" }],
    ["a currency the page does not know", { amount: 10, currency: "EUR", amountNative: 9.2 }, { currency: "USD", amount: "10" }],
  ])("shows %s", (_, event, money) => {
    expect(drawerEventMoney(event)).toEqual(money);
  });

  it("lists the newest instant first, keeping the server's order within one instant and an unreadable time last", () => {
    const events = [
      { id: "a", createdAt: "2026-12-18T08:00:00Z" },
      { id: "bad", createdAt: "not a time" },
      { id: "b", createdAt: new Date("2026-12-18T09:30:00Z") },
      { id: "c", createdAt: "2026-12-18T08:00:00Z" },
      { id: "d", createdAt: "2026-12-18T10:00:00+01:00" },
    ];
    expect(newestFirst(events).map((e) => e.id)).toEqual(["b", "d", "a", "c", "bad"]);
    expect(events[0]!.id).toBe("a");
  });
});

describe("a log that could not be read", () => {
  it.each([
    ["a refused right", new ServerCallError("no", { data: { code: "FORBIDDEN" } }), "permission"],
    ["a request that never left", new ServerCallError("offline", { neverSent: true }), "connection"],
    ["no answer", new ServerCallError("fetch failed", { transport: true }), "connection"],
    ["a server failure", new ServerCallError("boom", { data: { code: "INTERNAL_SERVER_ERROR" } }), "other"],
  ])("after %s", (_, error, failure) => {
    expect(drawerLogFailure(error)).toBe(failure);
  });
});
