import { describe, expect, it } from "vitest";
import { toReplayInput } from "./replay";

const rungAt = Date.UTC(2026, 11, 16, 9, 30);

describe("the replay request of a queued sale", () => {
  it("carries what the server books from, leaves the quoted prices on the till and renames the tendered amounts", () => {
    const sale = {
      clientRequestId: "crq_1",
      businessId: "biz_1",
      registerId: "reg_1",
      cashierId: "usr_1",
      shiftId: "shf_1",
      rungAt,
      customerId: "cus_1",
      deliveryFeeUsd: 2,
      priceCurrency: "LBP",
      deliveryFeeLbp: 179000,
      transactionNumber: "POS-20261216-40001",
      receiptSnapshot: { business: { name: "Dekkan" } },
      orderType: "delivery",
      deliveryInfo: { customerName: "Rana", customerPhone: "+9613000000", deliveryAddress: "Hamra" },
      sourceCart: { cartId: "cart_9", fingerprint: "abc" },
      kitchenFiredAt: rungAt - 60_000,
      lines: [
        { variantId: "var_1", quantity: 2, packConfigId: null, note: null, quotedUnitPriceUsd: "2.50" },
        {
          variantId: "var_2",
          quantity: 1,
          packConfigId: "pk_6",
          modifierOptionIds: ["opt_1"],
          note: "no onions",
          lotNumber: "L7",
          quotedUnitPriceUsd: "9.00",
          firedQuantity: 1,
          itemId: "itm_2",
        },
      ],
      tender: {
        paymentMethod: "cash",
        amountTenderedUsd: 20,
        payments: [
          { method: "cash", amountUsd: "10.00", amountTenderedUsd: "20.00", currency: "USD" },
          { method: "cash", amountUsd: "4.00", currency: "LBP", amountNative: "358000", changeCurrency: "LBP" },
        ],
      },
      quoted: {
        subtotalUsd: "14.00",
        discountTotalUsd: "0.00",
        deliveryFeeUsd: "2.00",
        totalUsd: "16.00",
        totalLbp: "1432000",
        exchangeRateUsdToLbp: 89500,
      },
      printedReceipt: { provisional: true },
    };

    expect(toReplayInput(sale)).toEqual({
      clientRequestId: "crq_1",
      rungAt: "2026-12-16T09:30:00.000Z",
      transactionNumber: "POS-20261216-40001",
      receiptSnapshot: { business: { name: "Dekkan" } },
      exchangeRateUsdToLbp: 89500,
      priceCurrency: "LBP",
      shiftId: "shf_1",
      paymentMethod: "cash",
      amountTendered: 20,
      payments: [
        { method: "cash", amountUsd: "10.00", amountTendered: "20.00", currency: "USD" },
        { method: "cash", amountUsd: "4.00", currency: "LBP", amountNative: "358000", changeCurrency: "LBP" },
      ],
      customerId: "cus_1",
      orderType: "delivery",
      deliveryInfo: { customerName: "Rana", customerPhone: "+9613000000", deliveryAddress: "Hamra" },
      sourceCart: { cartId: "cart_9", fingerprint: "abc" },
      basket: {
        deliveryFeeUsd: 2,
        priceCurrency: "LBP",
        deliveryFeeLbp: 179000,
        lines: [
          { variantId: "var_1", quantity: 2 },
          {
            variantId: "var_2",
            quantity: 1,
            packConfigId: "pk_6",
            modifierOptionIds: ["opt_1"],
            note: "no onions",
            lotNumber: "L7",
            firedQuantity: 1,
            itemId: "itm_2",
          },
        ],
        kitchenFiredAt: "2026-12-16T09:29:00.000Z",
      },
    });
  });

  it("pays a dollar sale with no tender by cash and leaves out what the sale does not have", () => {
    const input = toReplayInput({
      clientRequestId: "crq_2",
      shiftId: "shf_1",
      rungAt,
      transactionNumber: "POS-1",
      customerId: null,
      deliveryFeeUsd: 0,
      lines: [],
    });
    expect(input).toEqual({
      clientRequestId: "crq_2",
      rungAt: "2026-12-16T09:30:00.000Z",
      transactionNumber: "POS-1",
      receiptSnapshot: null,
      shiftId: "shf_1",
      paymentMethod: "cash",
      basket: { deliveryFeeUsd: 0, lines: [] },
    });
  });

  it("gives a lira basket without a delivery fee in lira a fee of 0", () => {
    expect(toReplayInput({ rungAt, priceCurrency: "LBP", lines: [] }).basket).toEqual({
      deliveryFeeUsd: 0,
      priceCurrency: "LBP",
      deliveryFeeLbp: 0,
      lines: [],
    });
  });
});
