import { describe, expect, it } from "vitest";
import {
  type CountEntry,
  type WasteEntry,
  type WasteRequest,
  addToCount,
  addToWaste,
  countDifference,
  countSubmission,
  countVarianceSum,
  recordWaste,
  stepCount,
  stepWaste,
  typedStockQuantity,
  wasteOutcome,
  wasteProblems,
  wasteRequest,
  wasteTotals,
} from "./quick-stock";

const flour = { variantId: "v-flour", sku: "FL-1", productName: "Flour" };
const sugar = { variantId: "v-sugar", sku: "SU-1", productName: "Sugar" };
const salt = { variantId: "v-salt", sku: "SA-1", productName: "Salt" };

const count = (countedQty: string, systemQty: string | null = "5"): CountEntry => ({ ...flour, systemQty, countedQty });

describe("a typed stock quantity", () => {
  it.each([
    ["1,5", "1.5"],
    ["2.12345", "2.1234"],
    ["007", "7"],
    ["0.5", "0.5"],
    ["1.2.3", "1.23"],
    ["1,5,0", "1.50"],
    ["٣٫٢٥", "3.25"],
    ["۱۲", "12"],
    ["12 kg", "12"],
    ["", ""],
  ])("keeps %j as %j", (typed, kept) => {
    expect(typedStockQuantity(typed)).toBe(kept);
  });

  it.each([
    ["4", 1, "5"],
    ["0", -1, "0"],
    ["0.5", -1, "0"],
    ["", 1, "1"],
    ["1.5000", 1, "2.5"],
  ] as const)("steps a count of %j by %i to %j", (from, delta, to) => {
    expect(stepCount(from, delta)).toBe(to);
  });

  it.each([
    ["2", -1, "1"],
    ["1", -1, "1"],
    ["0.5", -1, "0.5"],
    ["0.5", 1, "1.5"],
  ] as const)("steps a waste quantity of %j by %i to %j, never down to zero", (from, delta, to) => {
    expect(stepWaste(from, delta)).toBe(to);
  });
});

describe("the count list", () => {
  it("makes one entry of a product scanned three times, keeping the stock first read", () => {
    let entries: CountEntry[] = [];
    entries = addToCount(entries, flour, "12");
    entries = addToCount(entries, sugar, null);
    entries = addToCount(entries, flour, "99");
    entries = addToCount(entries, flour, "99");
    expect(entries).toEqual([
      { ...flour, systemQty: "12", countedQty: "3" },
      { ...sugar, systemQty: null, countedQty: "1" },
    ]);
  });

  it.each([
    ["7", "5", { text: "+2", tone: "warning" }],
    ["4.5", "5", { text: "-0.5", tone: "destructive" }],
    ["0", "-2", { text: "+2", tone: "warning" }],
    ["5", "5.000", null],
    ["7", null, null],
    ["", "5", null],
  ] as const)("shows counted %j against the books' %j as %j", (counted, system, difference) => {
    expect(countDifference(count(counted, system))).toEqual(difference);
  });

  it("refuses a count with a cleared field, naming that entry, and sends nothing", () => {
    const entries = [count("3"), { ...sugar, systemQty: null, countedQty: "" }, { ...salt, systemQty: "1", countedQty: "." }];
    expect(countSubmission(entries)).toEqual({ kind: "refuse", missing: ["v-sugar", "v-salt"] });
  });

  it("sends every entry in one request, a trailing point read as the number before it", () => {
    const entries = [count("3."), { ...sugar, systemQty: null, countedQty: "0" }, { ...salt, systemQty: "1", countedQty: "1.25" }];
    expect(countSubmission(entries)).toEqual({
      kind: "send",
      items: [
        { variantId: "v-flour", countedQuantity: "3" },
        { variantId: "v-sugar", countedQuantity: "0" },
        { variantId: "v-salt", countedQuantity: "1.25" },
      ],
    });
  });

  it("sums a past count's variances exactly", () => {
    expect(countVarianceSum([{ variance: 0.1 }, { variance: 0.2 }])).toEqual({ text: "+0.3", tone: "warning" });
    expect(countVarianceSum([{ variance: "2" }, { variance: "-2" }])).toBeNull();
    expect(countVarianceSum([{ variance: -1.5 }])).toEqual({ text: "-1.5", tone: "destructive" });
  });
});

describe("the waste list", () => {
  it("adds a new product at 1, damaged and without notes, and raises a listed one", () => {
    const entries = addToWaste(addToWaste(addToWaste([], flour), sugar), flour);
    expect(entries).toEqual([
      { ...flour, quantity: "2", reason: "damaged", notes: "" },
      { ...sugar, quantity: "1", reason: "damaged", notes: "" },
    ]);
    expect(wasteTotals([...entries, { ...salt, quantity: "0.25", reason: "other", notes: "" }])).toEqual({ items: 3, quantity: "3.25" });
  });

  it("refuses entries whose quantity is not above zero", () => {
    const entry = (variantId: string, quantity: string): WasteEntry => ({ ...flour, variantId, quantity, reason: "damaged", notes: "" });
    expect(wasteProblems([entry("a", "1"), entry("b", "0"), entry("c", ""), entry("d", "0.0"), entry("e", "0.0001")])).toEqual([
      "b",
      "c",
      "d",
    ]);
  });

  it("sends the quantity as decimal text and leaves out empty notes", () => {
    const entry: WasteEntry = { ...flour, quantity: "1.50", reason: "spillage", notes: "  " };
    expect(wasteRequest(entry, "loc-1")).toEqual({ variantId: "v-flour", quantity: "1.5", reason: "spillage", locationId: "loc-1" });
    expect(wasteRequest({ ...entry, notes: " torn bag " }, "loc-1").notes).toBe("torn bag");
  });
});

describe("recording waste", () => {
  const list: WasteEntry[] = [flour, sugar, salt].map((product) => ({ ...product, quantity: "1", reason: "expired", notes: "" }));

  function sender(failing: Record<string, unknown>) {
    const sent: string[] = [];
    const send = (request: WasteRequest) => {
      sent.push(request.variantId);
      const failure = failing[request.variantId];
      return failure === undefined ? Promise.resolve() : Promise.reject(failure);
    };
    return { sent, send };
  }

  it("keeps only the failed entry on the list when the second of three fails, and names it", async () => {
    const { sent, send } = sender({ "v-sugar": new Error("Not enough stock") });
    const dropped: string[] = [];
    const run = await recordWaste(list, "loc-1", send, (variantId) => dropped.push(variantId));
    expect(sent).toEqual(["v-flour", "v-sugar", "v-salt"]);
    expect(dropped).toEqual(["v-flour", "v-salt"]);
    expect(run.remaining.map((entry) => entry.variantId)).toEqual(["v-sugar"]);
    expect(wasteOutcome(run)).toEqual({ kind: "some", recorded: 2, total: 3, items: "Sugar", message: "Not enough stock" });
  });

  it("sends nothing while an entry's quantity is not above zero", async () => {
    const { sent, send } = sender({});
    await expect(recordWaste([...list, { ...list[0]!, variantId: "v-zero", quantity: "0" }], "loc-1", send)).rejects.toThrow(RangeError);
    expect(sent).toEqual([]);
  });

  it.each([
    [{}, { kind: "all" }],
    [
      { "v-flour": new Error("Closed period"), "v-sugar": new Error("Other"), "v-salt": "x" },
      { kind: "none", message: "Closed period" },
    ],
    [
      { "v-flour": new Error(""), "v-sugar": {}, "v-salt": null },
      { kind: "none", message: null },
    ],
    [
      { "v-flour": new Error(""), "v-salt": new Error("Later") },
      { kind: "some", recorded: 1, total: 3, items: "Flour, Salt", message: null },
    ],
  ])("ends a run failing %o with %o", async (failing, outcome) => {
    const run = await recordWaste(list, "loc-1", sender(failing).send);
    expect(wasteOutcome(run)).toEqual(outcome);
  });
});
