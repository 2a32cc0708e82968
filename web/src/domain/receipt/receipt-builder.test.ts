import { describe, expect, it } from "vitest";
import { receiptTexts } from "../../platform/printing/receipt-language";
import { buildBillPayload, buildReceiptPayload, buildTemplateConfig } from "./receipt-builder";
import { amountForPaper, BUILT_IN_FORMATTERS, formattersForRecord } from "./receipt-formatters";
import { BUILT_IN_LABELS } from "./receipt-labels";
import type { ReceiptRecord, ReceiptTemplate } from "./receipt-record";
import { normaliseSections, templateForLineCurrency } from "./receipt-sections";

const MEDIA_BASE = "https://media.example";

const DOLLAR_SALE: ReceiptRecord = {
  transactionNumber: "T-1001",
  cartId: "cart-00ab12",
  ticketNumber: 17,
  date: "2026-12-16T08:00:00Z",
  cashierName: "Rana",
  registerName: "Front",
  items: [
    { productName: "Coffee", quantity: 2, unitPriceUsd: 2.5, lineTotalUsd: 5 },
    { productName: "Olives", quantity: 0.5, isWeighted: true, uomAbbreviation: "kg", unitPriceUsd: 8, lineTotalUsd: 4 },
    { productName: "Water", quantity: 1, unitPriceUsd: 1, lineTotalUsd: 1 },
  ],
  subtotalUsd: 9.01,
  taxUsd: 0.99,
  totalUsd: 10,
  totalLbp: 895000,
  exchangeRate: 89500,
  taxLabel: "VAT",
  taxRatePercent: "11",
  paymentMethod: "cash",
  amountTendered: 20,
  changeGiven: 10,
};

const LIRA_SALE: ReceiptRecord = {
  transactionNumber: "T-1002",
  date: "2026-12-16T08:05:00Z",
  priceCurrency: "LBP",
  items: [{ productName: "Bread", quantity: 3, unitPriceUsd: 1, unitPriceLbp: 90000, lineTotalUsd: 3, lineTotalLbp: 270000 }],
  totalUsd: 3.01,
  totalLbp: 270000,
  taxUsd: 0.3,
  taxLbp: 26757,
  discountTotalUsd: 0.11,
  discountTotalLbp: 10000,
  exchangeRate: 89500,
  paymentMethod: "cash",
};

const OFFLINE_SALE: ReceiptRecord = {
  ...DOLLAR_SALE,
  transactionNumber: "POS-R1-20261216-0003",
  provisional: true,
  cartId: null,
  ticketNumber: null,
};

const RETURN: ReceiptRecord = { ...DOLLAR_SALE, transactionNumber: "T-1003", isReturn: true, changeGiven: 0 };

const WITH_BARCODE: ReceiptTemplate = { sections: [{ key: "barcode", enabled: true }] };

const build = (record: ReceiptRecord, template: ReceiptTemplate | null = null) =>
  buildReceiptPayload(record, template, BUILT_IN_FORMATTERS, BUILT_IN_LABELS);

describe("the receipt of each kind of sale", () => {
  it("writes a dollar sale's lines, totals, payment and second-currency total", () => {
    const payload = build(DOLLAR_SALE);
    expect(payload.items.map((item) => [item.name, item.quantity, item.price, item.total])).toEqual([
      ["2 × Coffee", 2, "2.50", "5.00"],
      ["0.5 kg × Olives", 0.5, "8.00", "4.00"],
      ["Water", 1, "1.00", "1.00"],
    ]);
    expect(payload).toMatchObject({
      transactionNumber: "T-1001",
      orderNumber: "17",
      subtotal: "10.00",
      tax: "0.99",
      taxLabel: "VAT (11%)",
      total: "10.00",
      change: "10.00",
      totalLbp: "895000",
      totalLbpLabel: "Total (LBP)",
      exchangeRate: "1 USD = 89500 LBP",
      payments: [{ method: "cash", amount: "10.00", tendered: "20.00", change: "10.00" }],
      registerName: "Front",
      cashierName: "Rana",
    });
    expect(payload.legalNumber).toBeUndefined();
    expect(payload.hiddenSections).toEqual(["barcode"]);
  });

  it("writes a lira-priced sale in lira and its second-currency total in dollars", () => {
    const payload = build(LIRA_SALE);
    expect(payload).toMatchObject({
      subtotal: "280000",
      discount: "-10000",
      tax: "26757",
      total: "270000",
      totalLbp: "3.01",
      totalLbpLabel: "Total (USD)",
    });
    expect(payload.items[0]).toMatchObject({ name: "3 × Bread", price: "90000", total: "270000" });
    expect(payload.rounding).toBeUndefined();
  });

  it("marks an offline sale as provisional under its PRV- number and hides the raw number", () => {
    const payload = build(OFFLINE_SALE, WITH_BARCODE);
    expect(payload).toMatchObject({
      transactionNumber: "POS-R1-20261216-0003",
      legalNumber: "Provisional receipt PRV-R1-20261216-0003",
      legalNumberNote: "The invoice number is issued when this till reconnects.",
      barcode: "PRV-R1-20261216-0003",
      hiddenSections: ["transactionNumber"],
    });
    expect(payload.orderNumber).toBeUndefined();
  });

  it("marks a return, and a void with the number it voids", () => {
    expect(build(RETURN)).toMatchObject({ isReturn: true, returnLabel: "RETURN" });
    expect(build(RETURN).change).toBeUndefined();
    expect(build({ ...DOLLAR_SALE, voidOfTransactionNumber: "T-0999" })).toMatchObject({ isReturn: true, returnLabel: "VOID of T-0999" });
    expect(build(DOLLAR_SALE).isReturn).toBeUndefined();
  });

  it("carries the legal number, and the sale date only when the invoice came on another business day", () => {
    const issued = (issuedAt: string) =>
      build({ ...OFFLINE_SALE, provisionalReference: "PRV-1", legalNumber: { kind: "invoice", number: "INV-77", issuedAt } });
    const formatters = { ...BUILT_IN_FORMATTERS, businessDayKey: (instant: string) => instant.slice(0, 10) };
    const later = buildReceiptPayload(
      { ...OFFLINE_SALE, legalNumber: { kind: "invoice", number: "INV-77", issuedAt: "2026-12-18T09:00:00Z" } },
      null,
      formatters,
      null,
    );
    expect(later.legalNumberDates).toEqual(["Invoice date: 2026-12-18T09:00:00Z", "Sale date: 2026-12-16T08:00:00Z"]);
    const sameDay = buildReceiptPayload(
      { ...OFFLINE_SALE, legalNumber: { kind: "invoice", number: "INV-77", issuedAt: "2026-12-16T20:00:00Z" } },
      null,
      formatters,
      null,
    );
    expect(sameDay.legalNumberDates).toEqual(["Invoice date: 2026-12-16T20:00:00Z"]);
    expect(issued("2026-12-16T20:00:00Z")).toMatchObject({ legalNumber: "Invoice No. INV-77", legalNumberNote: "Provisional ref PRV-1" });
    expect(issued("2026-12-16T20:00:00Z").hiddenSections).toEqual(["barcode"]);
    const credit = build({ ...DOLLAR_SALE, legalNumber: { kind: "credit_note", number: "CN-3", creditsInvoice: "INV-70" } });
    expect(credit).toMatchObject({ legalNumber: "Credit note No. CN-3", legalNumberNote: "Credits invoice INV-70" });
    expect(credit.legalNumberDates).toBeUndefined();
  });
});

describe("amounts that print only when they mean something", () => {
  it.each([
    ["prices excluding tax never print a rounding", { taxInclusive: false, roundingUsd: 0.02 }, { rounding: undefined, subtotal: "9.01" }],
    [
      "a rounding under prices including tax prints",
      { roundingUsd: 0.02 },
      { rounding: "0.02", roundingLabel: "Rounding", subtotal: "9.98" },
    ],
    ["a seller not VAT-registered with no tax prints no tax", { vatRegistered: false, taxUsd: 0 }, { tax: undefined }],
    ["a tax named Tax takes the receipt's word", { taxLabel: "Tax" }, { taxLabel: "Tax (11%)" }],
    ["no change prints no change", { changeGiven: 0 }, { change: undefined }],
    ["a delivery fee prints and comes off the subtotal", { deliveryFeeUsd: 2 }, { deliveryFee: "2.00", subtotal: "8.00" }],
  ] as const)("%s", (_, change, expected) => {
    const payload = build({ ...DOLLAR_SALE, ...change });
    for (const [key, value] of Object.entries(expected)) expect(payload[key as keyof typeof payload]).toBe(value);
    if ("changeGiven" in change) expect(payload.payments[0]!.change).toBeUndefined();
  });

  it("wraps the business's tax name in the included caption", () => {
    const labels = { ...BUILT_IN_LABELS, taxIncluded: "{{label}} (included)" };
    expect(buildReceiptPayload(DOLLAR_SALE, null, BUILT_IN_FORMATTERS, labels).taxLabel).toBe("VAT (11%) (included)");
  });
});

describe("lines", () => {
  it.each([
    ["a name beginning with a kind word keeps its name", { optionName: "Extra cheese", priceAdjustmentUsd: 1 }, "+ Extra cheese +1.00"],
    ["a one-word name of a given kind gets the kind's word", { optionName: "Cheese", kind: "extra" }, "+ Extra Cheese"],
    ["a kind of no has no plus sign", { optionName: "Onions", kind: "no" }, "No Onions"],
    ["an Arabic kind word is found", { optionName: "بدون بصل" }, "بدون بصل"],
    ["a price taken off is signed", { optionName: "Small", priceAdjustmentUsd: -0.5 }, "+ Small -0.50"],
  ] as const)("an option: %s", (_, option, text) => {
    const record = { ...DOLLAR_SALE, items: [{ ...DOLLAR_SALE.items[2]!, modifiers: [option] }] };
    expect(build(record).items[0]!.modifiers).toEqual([text]);
  });

  it("folds a deal into one row with its contents", () => {
    const deal = (variantId: string, productName: string, note?: string) => ({
      productName,
      variantId,
      quantity: 1,
      unitPriceUsd: 4,
      lineTotalUsd: 3.5,
      discountAmount: 0.5,
      bundleGroupId: "d1",
      bundleName: "Lunch deal",
      note,
    });
    const record = {
      ...DOLLAR_SALE,
      items: [deal("v1", "Wrap"), DOLLAR_SALE.items[2]!, deal("v1", "Wrap", "no sauce"), deal("v2", "Juice")],
    };
    const [row, water] = build(record).items;
    expect(row).toEqual({
      name: "Lunch deal",
      quantity: 1,
      price: "12.00",
      total: "10.50",
      discount: "1.50",
      modifiers: ["2 × Wrap", "Juice"],
      note: "Wrap: no sauce",
    });
    expect(water!.name).toBe("Water");
  });

  it.each([
    ["a percentage as its share of the line", "percentage", "5%"],
    ["a fixed amount without a code", "fixed", undefined],
    ["the server's own words as they are", "Staff 10", "Staff 10"],
  ] as const)("prints a dollar line's discount in dollars, and %s", (_, discountType, kind) => {
    // The cart carries a dollar line's discount in lira too; the line is in dollars.
    const line = { productName: "Juice", quantity: 2, unitPriceUsd: 9.74, lineTotalUsd: 18.5, discountAmount: 0.97 };
    const item = build({ ...DOLLAR_SALE, items: [{ ...line, discountAmountLbp: 86815, discountType }] }).items[0]!;
    expect(item.discount).toBe("0.97");
    expect(item.discountType).toBe(kind);
  });

  it("prints a set price per unit, the SKU, variant, serials and warranty", () => {
    const line = {
      productName: "Phone",
      sku: "PH-1",
      quantity: 2,
      unitPriceUsd: 300,
      lineTotalUsd: 560,
      discountAmount: 40,
      discountType: "unit_price",
      variantAttributes: { Colour: "Black", Memory: "128 GB" },
      serials: ["SN1", "SN2"],
      warrantyUntil: "2027-12-16",
    };
    expect(build({ ...DOLLAR_SALE, items: [line] }).items[0]).toMatchObject({
      sku: "PH-1",
      variant: "Black / 128 GB",
      discount: "40.00",
      discountType: "Set to 280.00 each",
      serials: ["S/N: SN1, SN2", "Warranty until 2027-12-16"],
    });
  });
});

describe("the template", () => {
  it("shows both line amounts, or the one the till's line currency names", () => {
    const both: ReceiptTemplate = { sections: [{ key: "itemSecondaryAmount", enabled: true }] };
    expect(build(DOLLAR_SALE, both).items[2]).toMatchObject({ total: "1.00", secondaryTotal: "89500" });
    const neither: ReceiptTemplate = {
      sections: [
        { key: "itemPrimaryAmount", enabled: false },
        { key: "foreignTotal", enabled: false },
      ],
    };
    const secondary = templateForLineCurrency(neither, true, "secondary");
    const payload = build(DOLLAR_SALE, secondary);
    expect(payload.items[2]).toEqual(expect.objectContaining({ total: "89500" }));
    expect(payload.items[2]!.secondaryTotal).toBeUndefined();
    expect(payload.totalLbp).toBe("895000");
    expect(build(DOLLAR_SALE, templateForLineCurrency(both, true, "primary")).items[2]!.secondaryTotal).toBe("89500");
    expect(templateForLineCurrency(neither, false, "secondary")).toBe(neither);
  });

  it("completes a stored list that misses sections, drops unknown keys and keeps the always-on ones", () => {
    const sections = normaliseSections({
      sections: [
        { key: "footerMessage", enabled: false },
        { key: "bogus", enabled: true },
        { key: "total", enabled: false },
        { key: "logo", enabled: false },
      ],
    });
    expect(sections.slice(0, 2)).toEqual([
      { key: "logo", enabled: false },
      { key: "businessName", enabled: true },
    ]);
    expect(sections.find((entry) => entry.key === "total")).toEqual({ key: "total", enabled: true });
    expect(sections.find((entry) => entry.key === "bogus")).toBeUndefined();
    expect(sections.at(-1)).toEqual({ key: "poweredBy", enabled: true });
    expect(normaliseSections({ showBarcode: true }).find((entry) => entry.key === "barcode")).toEqual({ key: "barcode", enabled: true });
    const payload = build(DOLLAR_SALE, { sections: [{ key: "footerMessage", enabled: false }] });
    expect(payload.footerLines).toBeUndefined();
    expect(payload.hiddenSections).toEqual(["footerMessage", "barcode"]);
  });

  it("sends no footer when the template has none and the thank-you text is empty, and a bill never thanks", () => {
    expect(build(DOLLAR_SALE).footerLines).toBeUndefined();
    const labels = { ...BUILT_IN_LABELS, thankYou: "Thank you!" };
    expect(buildReceiptPayload(DOLLAR_SALE, null, BUILT_IN_FORMATTERS, labels).footerLines).toEqual(["Thank you!"]);
    const bill = { items: [{ productName: "Tea", quantity: 2, unitPriceUsd: 1.5 }], subtotalUsd: 3, totalUsd: 3, notice: "NOT PAID" };
    expect(buildBillPayload(bill, BUILT_IN_FORMATTERS, "Shop", null, labels).footerLines).toBeUndefined();
    expect(buildBillPayload(bill, BUILT_IN_FORMATTERS, "Shop", { footerLines: ["See you"] }, labels).footerLines).toEqual(["See you"]);
  });

  it("configures the till's layout with the template's switches and a public logo address only", () => {
    expect(buildTemplateConfig(null, null, null, MEDIA_BASE)).toEqual({
      showBarcode: false,
      showTaxBreakdown: true,
      paperWidth: "80mm",
      businessName: "",
      showLogo: true,
      logoSize: "small",
      logoUrl: null,
      headerLines: [],
      footerLines: [],
    });
    expect(buildTemplateConfig({ paperWidth: "58mm" }, "Shop", "https://cdn.example/logo.png", MEDIA_BASE)).toMatchObject({
      paperWidth: "58mm",
      logoUrl: "https://cdn.example/logo.png",
    });
    expect(buildTemplateConfig(null, "Shop", "private/logo.png", MEDIA_BASE).logoUrl).toBeNull();
  });
});

describe("a bill", () => {
  it("prices a lira order's lines exactly and lists the table and notice under the header", () => {
    const bill = {
      priceCurrency: "LBP",
      items: [{ productName: "Bread", quantity: 3, unitPriceUsd: 0.17, unitPriceLbp: 15000.4, discountAmountLbp: 1 }],
      subtotalUsd: 0.5,
      totalUsd: 0.5,
      totalLbp: 45000,
      tableName: "Table 4",
      notice: "NOT PAID",
    };
    const payload = buildBillPayload(bill, BUILT_IN_FORMATTERS, "Shop", null, BUILT_IN_LABELS);
    expect(payload.items[0]).toMatchObject({ name: "3 × Bread", total: "45000" });
    expect(payload.headerLines).toEqual(["Table 4", "NOT PAID"]);
    expect(payload.payments).toEqual([]);
  });
});

describe("a receipt in each language", () => {
  it.each([
    ["en", "Total", "Provisional receipt PRV-R1-20261216-0003", "VAT (11%) (included)", "Thank you for shopping at Corner Shop!"],
    ["fr", "Total", "Reçu provisoire PRV-R1-20261216-0003", "VAT (11 %) (incluse)", "Merci de vos achats chez Corner Shop !"],
    [
      "ar",
      "المجموع",
      "إيصال مؤقت PRV-R1-20261216-0003",
      "\u2068\u2068VAT\u2069 (\u206811\u2069%)\u2069 (مشمولة)",
      "شكراً لتسوقكم لدى \u2068Corner Shop\u2069!",
    ],
  ])("%s", async (language, total, legalNumber, taxLabel, thanks) => {
    const { labels, formatters, locale } = await receiptTexts(language, "Corner Shop");
    const payload = buildReceiptPayload(OFFLINE_SALE, null, formatters, labels);
    expect(locale).toBe(language);
    expect(payload.totalLabel).toBe(total);
    expect(payload.legalNumber).toBe(legalNumber);
    expect(payload.taxLabel).toBe(taxLabel);
    expect(payload.footerLines).toEqual([thanks]);
    expect(payload.exchangeRate).toContain("USD");
  });

  it.each([
    ["en", "Number of items: 3.5", "Number of products: 3", "5%"],
    ["fr", "Nombre d'articles : 3,5", "Nombre de produits : 3", "5\u00A0%"],
    ["ar", "عدد القطع: \u2068٣٫٥\u2069", "عدد المنتجات: \u2068٣\u2069", "٥٪؜"],
  ])("writes the counts and a discount's share in the digits of its amounts: %s", async (language, items, lines, share) => {
    const { labels, formatters } = await receiptTexts(language, "Corner Shop");
    const discounted = { ...DOLLAR_SALE.items[0]!, discountAmount: 0.25, lineTotalUsd: 4.75, discountType: "percentage" };
    const payload = buildReceiptPayload({ ...DOLLAR_SALE, items: [discounted, ...DOLLAR_SALE.items.slice(1)] }, null, formatters, labels);
    expect([payload.itemCountLabel, payload.lineCountLabel, payload.items[0]!.discountType]).toEqual([items, lines, share]);
  });

  // The till puts a right-to-left paragraph at the start of an amount column:
  // an amount that reads right to left must reach it isolated to end at the
  // paper's right edge, and every other amount unchanged.
  it.each([
    ["an Arabic dollar amount, led by a right-to-left mark", "\u200F\u0661\u0663\u066B\u0660\u0660\u00A0US$", true],
    ["an Arabic lira amount", "\u200F\u0662\u0662\u0665\u066C\u0660\u0660\u0660 \u0644.\u0644.\u200F", true],
    ["a negative Arabic amount, led by the Arabic letter mark", "\u061C-\u200F\u0661\u066B\u0665\u0660\u00A0US$", true],
    ["an amount whose first letter is Arabic", "5 \u0644.\u0644.", true],
    ["an English amount", "$1,234.50", false],
    ["a French amount", "1\u202F234,50\u00A0$US", false],
    ["an amount led by a left-to-right mark", "\u200E\u0644.\u0644. 5", false],
    ["digits alone", "12.50", false],
  ])("isolates %s only when it reads right to left", (_, text, isolated) => {
    expect(amountForPaper(text)).toBe(isolated ? `\u2068${text}\u2069` : text);
  });

  it("sends every Arabic amount isolated and the English and French ones as the page writes them", async () => {
    const amounts = (payload: ReturnType<typeof buildReceiptPayload>) => [
      payload.items[0]!.total,
      payload.subtotal,
      payload.total,
      payload.totalLbp,
      payload.payments[0]!.amount,
      payload.change,
    ];
    for (const language of ["en", "fr", "ar"] as const) {
      const { labels, formatters } = await receiptTexts(language, "Corner Shop");
      for (const amount of amounts(buildReceiptPayload(DOLLAR_SALE, null, formatters, labels))) {
        expect(amount?.startsWith("\u2068") && amount.endsWith("\u2069"), `${language}: ${amount}`).toBe(language === "ar");
      }
    }
  });

  it("formats a reprint in the currencies the sale recorded", () => {
    const format = formattersForRecord(BUILT_IN_FORMATTERS, { primary: "EUR", primaryLocale: "fr-FR", primaryDecimals: 2 });
    expect(format.formatPrimary(12.5)).toBe(new Intl.NumberFormat("fr-FR", { style: "currency", currency: "EUR" }).format(12.5));
    expect(format.formatSecondary(5)).toBe("5");
    expect(formattersForRecord(BUILT_IN_FORMATTERS, { primary: "not a code" })).toBe(BUILT_IN_FORMATTERS);
    const arabic = formattersForRecord(BUILT_IN_FORMATTERS, { primary: "USD", primaryLocale: "ar-LB", primaryDecimals: 2 });
    expect(arabic.formatPrimary(12.5)).toMatch(/^\u2068.*\u2069$/u);
  });
});
