import { describe, expect, it } from "vitest";
import { afterPayment, autoPrintStep, quickToastAmount, type AutoPrintFacts } from "./choices";

describe("after a payment", () => {
  it.each([
    // print, quick, cash taken, drawer setting → what follows
    [false, true, true, true, "kick-drawer"],
    [false, true, true, false, "end"],
    [false, false, false, true, "end"],
    [true, true, true, true, "print"],
    [true, false, true, true, "dialog"],
    [true, false, false, false, "dialog"],
  ] as const)("receipt %s, quick %s, cash %s, drawer setting %s: %s", (print, quick, cashTaken, drawer, expected) => {
    expect(afterPayment({ print, quick, cashTaken }, drawer)).toBe(expected);
  });

  it("tells the quick sale's toast the cash taken, else the cart's dollar total", () => {
    expect(quickToastAmount({ currency: "LBP", amount: 900000 }, "10.00")).toEqual({ currency: "LBP", amount: 900000 });
    expect(quickToastAmount(null, "10.00")).toEqual({ currency: "USD", amount: "10.00" });
    expect(quickToastAmount(null, null)).toBeNull();
  });
});

describe("the receipt dialog's own print", () => {
  const ready: AutoPrintFacts = {
    opened: true,
    autoPrintReceipt: true,
    alreadyPrinted: false,
    receiptReady: true,
    thermalAvailable: true,
  };
  it.each([
    [{}, "print"],
    [{ thermalAvailable: false }, "no-printer"],
    [{ alreadyPrinted: true }, "skip"],
    [{ autoPrintReceipt: false }, "skip"],
    [{ opened: false }, "skip"],
    [{ receiptReady: false }, "skip"],
  ] as const)("%o: %s", (change, expected) => {
    expect(autoPrintStep({ ...ready, ...change })).toBe(expected);
  });
});
