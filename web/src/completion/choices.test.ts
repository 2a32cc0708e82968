import { describe, expect, it } from "vitest";
import { afterPayment, autoPrintStep, chooseLastReceipt, lastCompletedOf, quickToastAmount, type AutoPrintFacts } from "./choices";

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
    templateSettled: true,
    printerKnown: true,
    businessKnown: true,
    thermalAvailable: true,
  };
  it.each([
    [{}, "print"],
    [{ thermalAvailable: false }, "no-printer"],
    [{ alreadyPrinted: true }, "skip"],
    [{ autoPrintReceipt: false }, "skip"],
    [{ opened: false }, "skip"],
    [{ receiptReady: false }, "wait"],
    [{ templateSettled: false }, "wait"],
    [{ printerKnown: false, thermalAvailable: false }, "wait"],
    [{ businessKnown: false }, "wait"],
  ] as const)("%o: %s", (change, expected) => {
    expect(autoPrintStep({ ...ready, ...change })).toBe(expected);
  });
});

describe("which receipt the last-receipt key reprints", () => {
  const kept = (rungAt: number, unsent: boolean, receipt: string | null) => ({ rungAt, unsent, receipt });
  const server = (sale: { id: string; createdAt: number } | null) => ({ answered: true as const, sale });
  it.each([
    [
      "no answer: the newest kept sale's receipt",
      [kept(50, true, "R2"), kept(40, false, "R1")],
      { answered: false } as const,
      { kind: "kept", receipt: "R2" },
    ],
    ["no answer, the newest kept sale has no receipt", [kept(50, true, null)], { answered: false } as const, { kind: "not-kept" }],
    ["no answer and nothing kept", [], { answered: false } as const, { kind: "needs-connection" }],
    [
      "an unsent kept sale rung after the server's last",
      [kept(120, true, "R3")],
      server({ id: "t1", createdAt: 100 }),
      { kind: "kept", receipt: "R3" },
    ],
    [
      "an unsent kept sale at the same instant wins",
      [kept(100, true, "R3")],
      server({ id: "t1", createdAt: 100 }),
      { kind: "kept", receipt: "R3" },
    ],
    [
      "a kept sale rung before the server's last",
      [kept(90, true, "R3")],
      server({ id: "t1", createdAt: 100 }),
      { kind: "server", transactionId: "t1" },
    ],
    ["a kept sale already sent", [kept(120, false, "R3")], server({ id: "t1", createdAt: 100 }), { kind: "server", transactionId: "t1" }],
    ["the server has none, an unsent kept sale", [kept(5, true, null)], server(null), { kind: "not-kept" }],
    ["the server's last sale", [], server({ id: "t9", createdAt: 1 }), { kind: "server", transactionId: "t9" }],
    ["nothing anywhere", [], server(null), { kind: "none" }],
  ])("%s", (_, keptSales, answer, expected) => {
    expect(chooseLastReceipt(keptSales, answer)).toEqual(expected);
  });

  it("takes the first completed sale of the server's list", () => {
    const at = new Date("2026-12-16T10:00:00Z");
    expect(
      lastCompletedOf([
        { id: "v", status: "voided", createdAt: new Date("2026-12-16T11:00:00Z") },
        { id: "c", status: "completed", createdAt: at },
      ]),
    ).toEqual({ id: "c", createdAt: at.getTime() });
    expect(lastCompletedOf([{ id: "v", status: "voided", createdAt: at }])).toBeNull();
  });
});
