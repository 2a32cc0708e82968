import { describe, expect, it } from "vitest";
import { findDiscrepancies } from "./discrepancies";

const rungAt = Date.UTC(2026, 11, 16, 9, 30);

const queued = (fields: Record<string, unknown> = {}, quoted: Record<string, unknown> = {}) => ({
  transactionNumber: "POS-20261216-40001",
  rungAt,
  quoted: { totalUsd: "9.75", totalLbp: "872625", exchangeRateUsdToLbp: 89500, ...quoted },
  ...fields,
});

const booked = (fields: Record<string, unknown> = {}) => ({
  id: "txn_1",
  transactionNumber: "POS-20261216-40001",
  createdAt: new Date(rungAt).toISOString(),
  totalUsd: "9.75",
  totalLbp: "872625",
  exchangeRateUsdToLbp: 89500,
  stockShortfalls: [],
  ...fields,
});

describe("comparing the server's booking with the queued sale", () => {
  it.each([
    ["the same sale", queued(), booked(), []],
    ["another receipt number", queued(), booked({ transactionNumber: "S-1001" }), [["transactionNumber", "POS-20261216-40001", "S-1001"]]],
    ["a time 999 ms off", queued(), booked({ createdAt: new Date(rungAt + 999) }), []],
    [
      "a time 1,000 ms off",
      queued(),
      booked({ createdAt: new Date(rungAt - 1_000).toISOString() }),
      [["rungAt", new Date(rungAt).toISOString(), new Date(rungAt - 1_000).toISOString()]],
    ],
    ["an unreadable time", queued(), booked({ createdAt: "yesterday-ish" }), []],
    [
      "the server's cash rounding of 0.25 on 10.00 against 9.75, lira 448 off: within the rate's tolerance",
      queued({}, { totalLbp: "872177" }),
      booked({ totalUsd: "10.00", roundingUsd: "0.25", totalLbp: "895000" }),
      [],
    ],
    [
      "lira 449 beyond the rounding's worth",
      queued({}, { totalLbp: "872176" }),
      booked({ totalUsd: "10.00", roundingUsd: "0.25", totalLbp: "895000" }),
      [["totalLbp", "872176", "895000"]],
    ],
    ["one cent more", queued(), booked({ totalUsd: 9.76 }), [["totalUsd", "9.75", "9.76"]]],
    ["a total with more places, rounded half away from zero", queued(), booked({ totalUsd: "9.745" }), []],
    ["one lira more with no rounding", queued(), booked({ totalLbp: "872626" }), [["totalLbp", "872625", "872626"]]],
    ["another rate", queued(), booked({ exchangeRateUsdToLbp: "89000.0000" }), [["exchangeRate", "89500", "89000"]]],
    ["the same rate written as text", queued(), booked({ exchangeRateUsdToLbp: "89500.00" }), []],
  ])("%s", (_name, sale, answer, expected) => {
    expect(findDiscrepancies(sale, answer).map((d) => [d.field, d.till, d.server])).toEqual(expected);
  });

  it("lists stock shortfalls by product name, else SKU, and skips those without text quantities", () => {
    const answer = booked({
      stockShortfalls: [
        { quantityRequested: "3", quantityShort: "1", productName: "Labneh 500g", sku: "LB-500" },
        { quantityRequested: "2", quantityShort: "2", productName: null, sku: "ZA-1" },
        { quantityRequested: "1", quantityShort: "1", productName: null, sku: null },
        { quantityRequested: 4, quantityShort: 1, productName: "Bread" },
      ],
    });
    expect(findDiscrepancies(queued(), answer)).toEqual([
      { field: "stockShortfall", till: "3", server: "1", item: "Labneh 500g" },
      { field: "stockShortfall", till: "2", server: "2", item: "ZA-1" },
      { field: "stockShortfall", till: "1", server: "1", item: "" },
    ]);
  });

  it("tells what became of the server order the basket mirrored, and nothing for a basket that mirrored none", () => {
    const fates = { sourceCartStillOpen: true, sourceCartSoldAs: "S-2040", sourceCartCancelled: true };
    expect(findDiscrepancies(queued({ sourceCart: { cartId: "cart_9", fingerprint: "f" } }), booked(fates))).toEqual([
      { field: "sourceCartKept", till: "cart_9", server: "cart_9" },
      { field: "sourceCartSold", till: "POS-20261216-40001", server: "S-2040" },
      { field: "sourceCartCancelled", till: "cart_9", server: "cart_9" },
    ]);
    expect(findDiscrepancies(queued(), booked(fates))).toEqual([]);
  });

  it("finds nothing when the answer is not a record", () => {
    expect(findDiscrepancies(queued(), null)).toEqual([]);
  });
});
