import { describe, expect, it } from "vitest";
import { DEFAULT_CASH_ROUNDING } from "../../../../contract/rules/cash-rounding";
import { receiptRecordFromSnapshot, receiptSnapshotFor, type OfflineReceiptContext, type OfflineSaleFacts } from "./offline-receipt";
import { buildReceiptPayload } from "./receipt-builder";
import { BUILT_IN_FORMATTERS } from "./receipt-formatters";
import { BUILT_IN_LABELS } from "./receipt-labels";

const CONTEXT: OfflineReceiptContext = {
  language: "fr",
  template: { headerLines: ["Open every day"], cashierDisplay: "name", sections: [{ key: "customerAddress", enabled: true }] },
  business: { name: "Corner Shop", addressLines: ["Hamra St"], phone: "01 234 567", taxId: "123-601", logoUrl: "business/7/logo.png" },
  tax: { label: "VAT", rate: 0.11, inclusive: true },
  parties: { registerName: "Front" },
  currency: { primary: "USD", secondary: "LBP", primaryLocale: "en-US", primaryDecimals: 2, secondaryDecimals: 0 },
};

const SALE: OfflineSaleFacts = {
  transactionNumber: "POS-R1-20261216-0003",
  provisional: true,
  date: "2026-12-16T08:00:00Z",
  cartId: null,
  ticketNumber: null,
  type: "sale",
  status: "completed",
  isReturn: false,
  subtotalUsd: 9.01,
  taxUsd: 0.99,
  totalUsd: 10.03,
  totalLbp: 897685,
  exchangeRate: 89500,
  discountTotalUsd: 0,
  lira: null,
  paymentMethod: "cash",
  amountTendered: 20,
  changeGiven: 9.97,
  items: [
    { variantId: "v-phone", productName: "Phone", quantity: 1, unitPriceUsd: 5 },
    { variantId: "v-olive", productName: "Olives", quantity: 0.5, unitPriceUsd: 8, discountAmount: 0.5 },
    { variantId: "v-phone", productName: "Phone", quantity: 1, unitPriceUsd: 1.53 },
  ],
  serials: [{ variantId: "v-phone", serials: ["SN1", "SN2"] }],
};

const UNITS = { "v-olive": { isWeighted: true, uomAbbreviation: "kg" } };

function record(context = CONTEXT, sale = SALE, facts = {}) {
  const snapshot = receiptSnapshotFor(context, { cashierName: "Rana", itemUnits: UNITS, ...facts });
  return receiptRecordFromSnapshot({ snapshot, sale, live: { cashRounding: DEFAULT_CASH_ROUNDING } });
}

describe("the receipt record of a sale rung offline", () => {
  it("fills the record the builder reads, from the cached context and the sale", () => {
    const built = record();
    expect(built).toMatchObject({
      transactionNumber: "POS-R1-20261216-0003",
      provisional: true,
      testDocument: false,
      businessName: "Corner Shop",
      businessAddressLines: ["Hamra St"],
      businessTaxId: "123-601",
      registerName: "Front",
      cashierName: "Rana",
      taxLabel: "VAT",
      taxRatePercent: "11",
      taxInclusive: true,
      language: "fr",
      // 10.03 × 89,500 = 897,685 lira, cash-rounded to the shop's 5,000.
      totalLbp: 900000,
      roundingUsd: 0,
    });
    expect(built.businessPhone).toBeUndefined();
    expect(built.templateSnapshot?.headerLines).toEqual(["Open every day"]);
    expect(built.items[1]).toMatchObject({ isWeighted: true, uomAbbreviation: "kg", lineTotalUsd: 3.5 });
    expect(buildReceiptPayload(built, built.templateSnapshot ?? null, BUILT_IN_FORMATTERS, BUILT_IN_LABELS).legalNumber).toBe(
      "Provisional receipt PRV-R1-20261216-0003",
    );
  });

  it("prints serials under the first line of their variant only", () => {
    const [first, , second] = record().items;
    expect(first).toMatchObject({ serials: ["SN1", "SN2"], warrantyUntil: null });
    expect(second!.serials).toBeUndefined();
    expect(record({ ...CONTEXT, template: { sections: [{ key: "itemSerials", enabled: false }] } }).items[0]!.serials).toBeUndefined();
  });

  it("prints no cashier when the template hides it, and the unknown register as such", () => {
    const hidden = record({ ...CONTEXT, template: { cashierDisplay: "hidden" }, parties: {} });
    expect(hidden.cashierName).toBe("");
    expect(hidden.registerName).toBe("Unknown");
  });

  it("prints a delivery address once when it begins with the customer's address", () => {
    const customer = { name: "Maya", phone: "+96171123456", address: "Bliss St 4" };
    const delivered = record(CONTEXT, SALE, { customer, deliveryAddress: "Bliss St 4, 3rd floor" });
    expect(delivered).toMatchObject({ customerName: "Maya", customerPhone: "71 123 456", deliveryAddress: "Bliss St 4, 3rd floor" });
    expect(delivered.customerAddress).toBeUndefined();
    expect(record(CONTEXT, SALE, { customer, deliveryAddress: "Verdun" }).customerAddress).toBe("Bliss St 4");
  });

  it("prices a lira sale's lines from the whole-lira unit price", () => {
    const lira: OfflineSaleFacts = {
      ...SALE,
      lira: { taxLbp: 4459, discountTotalLbp: 0, deliveryFeeLbp: 0 },
      items: [{ variantId: "v-bread", productName: "Bread", quantity: 3, unitPriceUsd: 0.17, unitPriceLbp: 15000.4 }],
      serials: null,
    };
    const built = record(CONTEXT, lira);
    expect(built.items[0]).toMatchObject({ unitPriceLbp: 15000.4, lineTotalLbp: 45000 });
    expect(built).toMatchObject({ priceCurrency: "LBP", taxLbp: 4459, totalLbp: 897685 });
  });

  it.each([
    ["in test mode", { testMode: true }, true],
    ["with a legal number beginning test-", { testMode: false, legalNumber: { kind: "invoice", number: "test-0001" } }, true],
    ["with a real legal number, even in test mode", { testMode: true, legalNumber: { kind: "invoice", number: "INV-1" } }, false],
  ])("marks the receipt as a test document %s", (_, change, expected) => {
    const built = record(CONTEXT, { ...SALE, ...change });
    expect(built.testDocument).toBe(expected);
    expect(built.provisional).toBe(!("legalNumber" in change));
  });

  it.each([
    [0.075, "7.5"],
    [0.11, "11"],
    [0.123456, "12.3456"],
  ])("writes the tax rate %s as %s percent", (rate, text) => {
    expect(record({ ...CONTEXT, tax: { rate } }).taxRatePercent).toBe(text);
  });
});
