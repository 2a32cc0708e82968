// A sale rung offline over a store in memory: its number, receipt and queued
// payload, the same basket paid twice, two payments at once, the refusals,
// and the kitchen ticket of a payment that fires.
import { beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../../test/fake-shell";
import { readQueuedSale } from "../outbox/queued";
import type { LocalCart, LocalCartLine, NumberState } from "../records";
import type { SaleContext } from "../sale-context";
import { sharedMemory as memory } from "../testing/memory-store";
import type { BasketPort } from "./basket-port";
import type { OfflinePaymentInput } from "./sale";
import * as sentences from "./sentences";
import { basketLine, unsentBasket } from "./test-fixtures";
import { connectOfflinePorts } from "../../../test/offline-ports";

vi.mock("../sqlite-store", async () => (await import("../testing/memory-store")).memoryStoreChunk());

type Sale = typeof import("./sale");
let sale: Sale;

const NOW = Date.UTC(2026, 11, 16, 8, 0);

const line = (itemId: string, fields: Partial<LocalCartLine> = {}): LocalCartLine => basketLine(itemId, { unitPriceUsd: 11.1, ...fields });

const basket = (fields: Partial<LocalCart> = {}): LocalCart =>
  unsentBasket({ exchangeRateUsdToLbp: 89_500, lines: [line("a")], label: "Table by the door", ...fields });

const CONTEXT: SaleContext = {
  businessId: "b1",
  registerId: "r1",
  cashierId: "c1",
  snapshot: {
    businessId: "b1",
    version: 1,
    takenAt: 1,
    exchangeRateUsdToLbp: 89_500,
    taxClasses: {},
    taxRuleset: {
      jurisdiction: "LB",
      rates: [{ taxKind: "vat", taxClassCode: "STANDARD", rate: "0.11", rateId: "vat-std" }],
      outOfScopeClasses: [],
      exemptClasses: [],
      zeroRatedClasses: [],
      pricesIncludeTax: true,
      sellerVatRegistered: true,
      asOfMs: NOW,
    },
  },
  products: [],
  index: { byCode: {}, byVariantId: {}, packByBarcode: {}, weighedByItemCode: {} },
};

const CASH: OfflinePaymentInput = { paymentMethod: "cash", amountTendered: 20, shiftId: "shift-1" };

const TENDER = {
  cashRounding: { rules: { LBP: { step: "5000", mode: "nearest" } }, tenders: "cash" },
  currencyConfig: {
    primary: "USD",
    secondary: "LBP",
    primaryLocale: "en-US",
    secondaryLocale: "en-US",
    primaryDecimals: 2,
    secondaryDecimals: 0,
  },
  paymentMethods: [{ method: "cash", enabled: true }],
  denominations: null,
  orderTypes: { enabled: ["takeaway", "delivery"], default: "takeaway" },
  drawerPolicy: "shared",
  deliveryApps: [{ id: "app-1", name: "Toters", customerId: "cust-app", orderNumberRequired: true }],
};

const numbers = (fields: Partial<NumberState> = {}): NumberState => ({
  businessId: "b1",
  registerId: "r1",
  day: "20261216",
  band: 3,
  nextSeq: 300_007,
  updatedAt: 1,
  timeZone: "Asia/Beirut",
  offlineSelling: true,
  ...fields,
});

/** The basket module over the memory store's baskets. */
function memoryPort() {
  const superseded: string[] = [];
  const key = (b: { businessId: string; registerId: string; cashierId: string }) => `${b.businessId}/${b.registerId}/${b.cashierId}`;
  const port: BasketPort = {
    read: async (k) => structuredClone(memory.carts.get(key(k)) ?? basket({ lines: [] })),
    saveEdited: async (b) => void memory.carts.set(key(b), structuredClone(b)),
    forget: async (k) => void memory.carts.delete(key(k)),
    noteSuperseded: (cartId) => void superseded.push(cartId),
  };
  return { port, superseded };
}

function setUp() {
  memory.receiptContext = {
    businessId: "b1",
    registerId: "r1",
    version: 1,
    syncedAt: 1,
    context: { parties: { registerName: "Front" }, tax: { label: "VAT" }, template: { cashierDisplay: "name" } },
  };
  memory.printerConfig = { businessId: "b1", syncedAt: 1, config: { printers: [] } };
  memory.tenderSettings = { businessId: "b1", syncedAt: 1, settings: structuredClone(TENDER) };
  memory.numbers = [numbers()];
}

async function ring(start: LocalCart, input: OfflinePaymentInput = CASH, context: SaleContext = CONTEXT) {
  const { port, superseded } = memoryPort();
  await port.saveEdited(start);
  const answer = await sale.ringOfflineSale(context, start, input, { now: NOW, cashierName: "Rana", registerKey: "r1", basketPort: port });
  return { answer, superseded };
}

const queued = () => memory.outbox.map((row) => readQueuedSale(row.payload)!);
const nextSeq = () => memory.numbers.find((n) => n.day === "20261216")!.nextSeq;

beforeEach(async () => {
  memory.clear();
  installFakeShell();
  localStorage.clear();
  vi.resetModules();
  await connectOfflinePorts();
  sale = await import("./sale");
  setUp();
});

describe("a sale rung offline", () => {
  it("numbers it from the band, prints its provisional receipt and queues it with what the till charged", async () => {
    const { answer, superseded } = await ring(basket({ mirroredFrom: { cartId: "srv-7", fingerprint: "f" } }));
    expect(answer).toMatchObject({ id: "POS-20261216-300007", transactionNumber: "POS-20261216-300007" });
    expect(answer.receipt).toMatchObject({
      transactionNumber: "POS-20261216-300007",
      provisional: true,
      date: new Date(NOW).toISOString(),
      cashierName: "Rana",
      registerName: "Front",
      totalUsd: 11.1,
      taxUsd: 1.1,
      taxRatePercent: "11",
      taxInclusive: true,
      paymentMethod: "cash",
      amountTendered: 20,
      changeGiven: 8.9,
    });
    expect(memory.outbox).toHaveLength(1);
    expect(memory.outbox[0]).toMatchObject({ kind: "sale", version: 2, status: "pending", rungAt: NOW, registerId: "r1" });
    expect(queued()[0]).toMatchObject({
      transactionNumber: "POS-20261216-300007",
      shiftId: "shift-1",
      cashierId: "c1",
      lines: [{ variantId: "a-v", quantity: 1, packConfigId: null, note: null, quotedUnitPriceUsd: 11.1 }],
      tender: { paymentMethod: "cash", amountTenderedUsd: 20 },
      quoted: { subtotalUsd: "11.10", totalUsd: "11.10", totalLbp: "993450", exchangeRateUsdToLbp: 89_500 },
      sourceCart: { cartId: "srv-7", fingerprint: "f" },
      printedReceipt: answer.receipt,
    });
    expect(nextSeq()).toBe(300_008);
    expect(memory.carts.size).toBe(0);
    expect(superseded).toEqual(["srv-7"]);
  });

  it("answers a basket paid again after a lost answer with its first id, number and time, and queues nothing new", async () => {
    const first = await ring(basket());
    const id = memory.outbox[0]!.clientRequestId;
    const again = await sale.ringOfflineSale(CONTEXT, basket({ tenderClientRequestId: id }), CASH, {
      now: NOW + 60_000,
      cashierName: "Rana",
      registerKey: "r1",
      basketPort: memoryPort().port,
    });
    expect(again.transactionNumber).toBe(first.answer.transactionNumber);
    expect(again.receipt.date).toBe(new Date(NOW).toISOString());
    expect(memory.outbox).toHaveLength(1);
    expect(nextSeq()).toBe(300_008);
  });

  it("queues the sale under the payment's own id when the basket has none", async () => {
    await ring(basket(), { ...CASH, clientRequestId: "pay-42" });
    expect(memory.outbox.map((row) => row.clientRequestId)).toEqual(["pay-42"]);
  });

  it("gives two payments fired at once distinct numbers", async () => {
    const [one, two] = await Promise.all([
      ring(basket()),
      ring(basket({ cashierId: "c2", cartId: "cart-2" }), CASH, { ...CONTEXT, cashierId: "c2" }),
    ]);
    expect(new Set([one.answer.transactionNumber, two.answer.transactionNumber]).size).toBe(2);
    expect(memory.outbox).toHaveLength(2);
    expect(nextSeq()).toBe(300_009);
  });

  it("settles a lira payment with the shop's cash rounding", async () => {
    const lira = basket({ priceCurrency: "LBP", lines: [line("a", { unitPriceUsd: 11.1, unitPriceLbp: 993_000 })] });
    const payments = [{ method: "cash" as const, amountUsd: 11.1, currency: "LBP" as const, amountNative: "1000000" }];
    const { answer } = await ring(lira, { ...CASH, amountTendered: undefined, priceCurrency: "LBP", payments });
    expect(answer.receipt).toMatchObject({ priceCurrency: "LBP", totalLbp: 995_000, paymentMethod: "cash" });
    expect(answer.receipt.paymentSplits).toEqual([
      expect.objectContaining({
        method: "cash",
        currency: "LBP",
        amountNative: 995_000,
        tenderedNative: 1_000_000,
        changeCurrency: "LBP",
        changeNative: 5000,
      }),
    ]);
    expect(queued()[0]).toMatchObject({
      priceCurrency: "LBP",
      deliveryFeeLbp: 0,
      tender: { payments: [{ currency: "LBP", amountNative: "1000000" }] },
    });
  });

  it("prints what a dollar tender handed over and the change given in lira", async () => {
    const payments = [
      { method: "cash" as const, amountUsd: 7.25, currency: "USD" as const, amountNative: "50", changeCurrency: "LBP" as const },
    ];
    const sale = basket({ lines: [line("a", { unitPriceUsd: 7.25 })], exchangeRateUsdToLbp: 89_500 });
    const { answer } = await ring(sale, { ...CASH, amountTendered: undefined, payments });
    // $42.75 back at 89,500 is 3,826,125 LBP, given as 3,825,000 by the shop's rounding.
    expect(answer.receipt.paymentSplits).toEqual([
      expect.objectContaining({ currency: "USD", amountNative: 7.26, tenderedNative: 50, changeCurrency: "LBP", changeNative: 3_825_000 }),
    ]);
    // The lira back are worth $42.74: the sale took $7.26, a cent of rounding, while the basket stays at $7.25.
    expect(answer.receipt).toMatchObject({ totalUsd: 7.26, roundingUsd: 0.01, amountTendered: 50, changeGiven: 42.74, totalLbp: 650_000 });
    expect(queued()[0]).toMatchObject({ quoted: { totalUsd: "7.25", totalLbp: "648875" } });
  });

  describe("the tax of a basket of several classes, keyed in lower case as the snapshot keys them", () => {
    const lowerCase = (rates: { taxClassCode: string }[]): SaleContext => ({
      ...CONTEXT,
      snapshot: {
        ...CONTEXT.snapshot,
        taxClasses: { "juice-v": "standard", "laban-v": "exempt", "cola-v": "standard" },
        taxRuleset: {
          ...(CONTEXT.snapshot.taxRuleset as object),
          rates: rates.map((r) => ({ ...r, taxKind: "vat", rate: "0.11", rateId: "v" })),
          exemptClasses: ["exempt"],
        },
      },
    });
    const mixed = (fields: Partial<LocalCart> = {}) =>
      basket({ lines: [line("juice", { unitPriceUsd: 3.33 }), line("laban", { unitPriceUsd: 7.77 })], ...fields });

    it("taxes each class by its own rule: only the juice carries VAT", async () => {
      const { answer } = await ring(mixed(), CASH, lowerCase([{ taxClassCode: "standard" }]));
      expect(answer.receipt).toMatchObject({ totalUsd: 11.1, taxUsd: 0.33, changeGiven: 8.9 });
      expect(memory.outbox).toHaveLength(1);
    });

    it("shares a lira sale's whole amount, delivery fee and all, by line totals to the lira", async () => {
      const lira = basket({
        priceCurrency: "LBP",
        deliveryFeeLbp: 100_000,
        lines: [
          line("juice", { unitPriceUsd: 3.33, unitPriceLbp: 300_000 }),
          line("cola", { unitPriceUsd: 1, unitPriceLbp: 100_000 }),
          line("laban", { unitPriceUsd: 7.77, unitPriceLbp: 600_000 }),
        ],
      });
      const payments = [{ method: "cash" as const, amountUsd: 12.29, currency: "LBP" as const, amountNative: "1100000" }];
      const { answer } = await ring(
        lira,
        { ...CASH, amountTendered: undefined, priceCurrency: "LBP", payments },
        lowerCase([{ taxClassCode: "standard" }]),
      );
      // 1,100,000 lira, four tenths standard: 440,000 of which 43,604 is VAT (440,000 less 440,000 / 1.11).
      // 43,604 lira at 89,500 is $0.49.
      expect(answer.receipt).toMatchObject({ totalLbp: 1_100_000, taxLbp: 43_604, taxUsd: 0.49 });
    });

    it("refuses in the cashier's words when the cached rules cannot tax a class, and keeps the cause for the log", async () => {
      const failure = await ring(mixed(), CASH, lowerCase([{ taxClassCode: "reduced" }])).catch((error: unknown) => error);
      expect(failure).toBeInstanceOf(Error);
      expect((failure as Error).message).toBe(sentences.TAX_NOT_WORKED_OUT);
      expect(((failure as Error).cause as Error).message).toBe(
        "No effective VAT rate for tax class 'standard' in jurisdiction 'LB' as of 2026-12-16",
      );
      expect(memory.outbox).toEqual([]);
    });
  });

  describe("what the server would not book is refused before the money is taken", () => {
    const many = Array.from({ length: 501 }, (_, i) => line(`l${i}`, { unitPriceUsd: 1 }));
    it.each([
      ["501 lines", { lines: many }, { code: "serverLinesMax", values: { max: "500", count: "501" } }],
      [
        "a quantity of -0",
        { lines: [line("a"), line("b", { quantity: -0 })] },
        { code: "serverQuantity", values: { product: "Item b", max: "100,000" } },
      ],
      [
        "a quantity of 100,001",
        { lines: [line("a", { quantity: 100_001 })] },
        { code: "serverQuantity", values: { product: "Item a", max: "100,000" } },
      ],
      [
        "a note of 501 characters",
        { lines: [line("a", { note: "n".repeat(501) })] },
        { code: "serverNoteTooLong", values: { product: "Item a", max: "500" } },
      ],
    ] as const)("refuses %s, numbers nothing and queues nothing", async (_, fields, refusal) => {
      await expect(ring(basket(fields as Partial<LocalCart>))).rejects.toMatchObject(refusal);
      expect(memory.outbox).toEqual([]);
      expect(nextSeq()).toBe(300_007);
    });

    it("takes a sale right at the bounds", async () => {
      const full = Array.from({ length: 500 }, (_, i) => line(`l${i}`, { unitPriceUsd: 0.01, note: i === 0 ? "n".repeat(500) : null }));
      full[1] = { ...full[1]!, quantity: 100_000 };
      await ring(basket({ lines: full }), { ...CASH, amountTendered: 1000 });
      expect(memory.outbox).toHaveLength(1);
    });

    it("refuses a sale whose request would be larger than the server reads, and leaves its number unused", async () => {
      memory.receiptContext!.context = { ...(memory.receiptContext!.context as object), logo: "x".repeat(1024 * 1024) };
      await expect(ring(basket())).rejects.toMatchObject({ code: "serverSaleTooLarge" });
      expect(memory.outbox).toEqual([]);
      expect(nextSeq()).toBe(300_007);
    });
  });

  it("prints the tender and change of every dollar cash leg of a split, settled or plain", async () => {
    const sale = basket({ lines: [line("a", { unitPriceUsd: 40.6 })], exchangeRateUsdToLbp: 89_500 });
    const settled = [
      { method: "cash" as const, amountUsd: 20, currency: "USD" as const, amountNative: "20.00", amountTendered: 50 },
      { method: "cash" as const, amountUsd: 20.6, currency: "LBP" as const, amountNative: "1845000" },
    ];
    const { answer } = await ring(sale, { ...CASH, amountTendered: undefined, payments: settled });
    expect(answer.receipt.paymentSplits?.[0]).toMatchObject({
      tenderedNative: 50,
      changeNative: 30,
      changeCurrency: "USD",
      changeGiven: 30,
    });
    expect(answer.receipt.changeGiven).toBe(30);
    const plain = [
      { method: "card" as const, amountUsd: 10.6 },
      { method: "cash" as const, amountUsd: 30, amountTendered: 50 },
    ];
    const second = await ring(basket({ cartId: "cart-2", lines: [line("a", { unitPriceUsd: 40.6 })] }), {
      ...CASH,
      amountTendered: undefined,
      payments: plain,
    });
    expect(second.answer.receipt.paymentSplits?.[1]).toMatchObject({ tenderedNative: 50, changeGiven: 20 });
  });

  it("fires the unfired lines with the payment and answers their ticket", async () => {
    const fired = basket({ lines: [line("a", { quantity: 2, firedQuantity: 1 }), line("b", { firedQuantity: 1 })] });
    const { answer } = await ring(fired, { ...CASH, kitchen: { kitchenLanguage: "en" }, orderType: "takeaway" });
    expect(answer.kitchenTicket).toMatchObject({
      linesFired: 1,
      firedItems: [expect.objectContaining({ productName: "Item a", quantity: 1 })],
      localTicketNumber: 1,
      reference: { tableName: null, label: "Table by the door" },
      orderType: "takeaway",
      firedOffline: true,
    });
    expect(queued()[0]!.lines).toEqual([
      expect.objectContaining({ itemId: "a", firedQuantity: 2 }),
      expect.objectContaining({ itemId: "b", firedQuantity: 1 }),
    ]);
    expect(queued()[0]!.kitchenTicket).toEqual(answer.kitchenTicket);
  });

  it("takes a delivery with the customer's phone in international form", async () => {
    const deliveryInfo = { customerName: "Maya", customerPhone: "03 123 456", deliveryAddress: "Hamra, 3rd floor" };
    const { answer } = await ring(basket(), { ...CASH, orderType: "delivery", deliveryInfo });
    expect(queued()[0]!.deliveryInfo).toEqual({ ...deliveryInfo, customerPhone: "+9613123456" });
    expect(answer.receipt).toMatchObject({ orderType: "delivery", customerName: "Maya", deliveryAddress: "Hamra, 3rd floor" });
  });

  it.each([
    ["an account sale that is not a delivery", { payments: [{ method: "cod", amountUsd: 11.1 }] }, {}, sentences.SALE_ON_ACCOUNT],
    ["points to redeem", { loyaltyPointsToRedeem: 100 }, {}, sentences.LOYALTY_REDEMPTION],
    ["loyalty credit", { loyaltyCreditUsd: "2.00" }, {}, sentences.LOYALTY_REDEMPTION],
    ["an exchange credit", { exchangeCreditUsd: 5 }, {}, sentences.EXCHANGE_CREDIT],
    ["an empty basket", {}, { lines: [] }, sentences.EMPTY_BASKET],
    [
      "a delivery without an address",
      { orderType: "delivery", deliveryInfo: { customerName: "M", customerPhone: "03123456" } },
      {},
      sentences.DELIVERY_CONTACT,
    ],
    [
      "a delivery with a name over 200 characters",
      { orderType: "delivery", deliveryInfo: { customerName: "M".repeat(201), customerPhone: "03123456", deliveryAddress: "x" } },
      {},
      sentences.DELIVERY_CONTACT,
    ],
    [
      "a delivery to a number the till cannot read",
      { orderType: "delivery", deliveryInfo: { customerName: "M", customerPhone: "12", deliveryAddress: "x" } },
      {},
      sentences.DELIVERY_PHONE,
    ],
    ["a payment in lira for a basket priced in dollars", { priceCurrency: "LBP" }, {}, sentences.NO_LONGER_IN_LIRA],
  ] as const)("refuses %s and queues nothing", async (_, input, fields, refusal) => {
    await expect(ring(basket(fields as Partial<LocalCart>), { ...CASH, ...(input as OfflinePaymentInput) })).rejects.toThrow(refusal);
    expect(memory.outbox).toEqual([]);
    expect(nextSeq()).toBe(300_007);
  });

  it.each([
    ["no receipt context", () => (memory.receiptContext = null), sentences.NO_RECEIPT_CONTEXT],
    ["no printer settings", () => (memory.printerConfig = null), sentences.NO_PRINTER_CONFIG],
    ["no cash rounding for a lira payment", () => (memory.tenderSettings = null), sentences.NO_CASH_ROUNDING],
    ["offline selling switched off", () => (memory.numbers = [numbers({ offlineSelling: false })]), "Offline selling is switched off"],
  ])("refuses a sale when the till has %s", async (_, unset, refusal) => {
    unset();
    const lira = basket({ priceCurrency: "LBP", lines: [line("a", { unitPriceLbp: 993_000 })] });
    const payments = [{ method: "cash" as const, amountUsd: 11.1, currency: "LBP" as const, amountNative: "995000" }];
    await expect(ring(lira, { ...CASH, priceCurrency: "LBP", payments })).rejects.toThrow(refusal);
    expect(memory.outbox).toEqual([]);
  });
});
