import { render, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { receiptTexts } from "../../../platform/printing/receipt-language";
import { buildReceiptPayload } from "../../../domain/receipt/receipt-builder";
import type { ReceiptRecord } from "../../../domain/receipt/receipt-record";
import { ReceiptPreview } from "./receipt-preview";

const sale = (over: Partial<ReceiptRecord>): ReceiptRecord => ({
  transactionNumber: "T-1001",
  date: "2026-12-16T08:00:00Z",
  cashierName: "Rana",
  items: [{ productName: "Halloumi", quantity: 1, unitPriceUsd: 7.25, lineTotalUsd: 7.25 }],
  subtotalUsd: 7.25,
  totalUsd: 7.25,
  totalLbp: 648875,
  exchangeRate: 89500,
  paymentMethod: "cash",
  ...over,
});

// $50 handed over for $7.25 with the change given in lira: LBP 3,826,125 rounded by the shop's
// 5,000 step to LBP 3,825,000, worth $42.74; the dollars kept are worth $7.26.
const changeInLira = sale({
  amountTendered: 50,
  changeGiven: 42.74,
  paymentSplits: [
    {
      method: "cash",
      currency: "USD",
      amountUsd: 7.26,
      amountNative: 7.26,
      tenderedNative: 50,
      amountTendered: 50,
      changeNative: 3825000,
      changeCurrency: "LBP",
      changeGiven: 42.74,
    },
  ],
});

const dollarsOnly = sale({ amountTendered: 20, changeGiven: 12.75 });

const plain = (text: string | null | undefined) => (text ?? "").replace(/\s/g, " ");

/** The payment block's rows as the screen shows them: caption and amount. */
function shownPayments(): string[][] {
  const block = document.querySelector<HTMLElement>(".receipt-payments");
  if (!block) return [];
  return within(block)
    .getAllByRole("term")
    .map((term) => [plain(term.textContent), plain(term.nextElementSibling?.textContent)]);
}

describe("the receipt on screen", () => {
  it.each([
    [
      "a dollar tender with its change in lira",
      changeInLira,
      [
        ["CASH", "$7.26"],
        ["Tendered", "$50.00"],
        ["Change", "LBP 3,825,000"],
      ],
    ],
    [
      "a dollar tender with its change in dollars",
      dollarsOnly,
      [
        ["CASH", "$7.25"],
        ["Tendered", "$20.00"],
        ["Change", "$12.75"],
      ],
    ],
  ])("shows the payment of %s as the paper prints it", async (_, record, expected) => {
    render(<ReceiptPreview receipt={record} businessName="Demo Market" />);
    expect(shownPayments()).toEqual(expected);
    const texts = await receiptTexts("en", "Demo Market");
    const paper = buildReceiptPayload(record, null, texts.formatters, texts.labels);
    const printed = paper.payments.flatMap((entry) => [entry.amount, entry.tendered, entry.change]);
    expect(printed.filter((amount) => amount !== undefined).map(plain)).toEqual(expected.map(([, amount]) => amount));
  });
});
