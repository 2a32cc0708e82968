import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { configure, fireEvent, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { ShiftSummary } from "../../../contract/server";
import { ServerCallError } from "../server/call-error";
import { pageObjects, PageObjectsProvider, type PageObjects } from "../session/page-objects";
import { renderAt } from "../sign-in/test-routing";
import { CloseShiftDialog } from "./close-shift-dialog";

configure({ asyncUtilTimeout: 5000 });

// A shift opened on $115.00 and 900,000 LBP that sold nothing, at 89,500 lira to the dollar.
const summary: ShiftSummary = {
  shiftId: "shf_1",
  registerName: "Front Till",
  cashierName: "Karim Nassar",
  openedAt: new Date("2026-12-16T08:00:00Z"),
  countMode: "per_currency",
  exchangeRateUsdToLbp: 89500,
  transactionCount: 0,
  returnCount: 0,
  totalSalesUsd: "0.00",
  totalReturnsUsd: "0.00",
  roundingUsd: "0.00",
  priceConversionUsd: "0.00",
  cashPaymentsUsd: "0.00",
  cardPaymentsUsd: "0.00",
  openingCash: "115.00",
  drawerCashSalesUsd: "0.00",
  cashRefundsUsd: "0.00",
  cashDropsUsd: "0.00",
  cashPayoutsUsd: "0.00",
  cashPayInsUsd: "0.00",
  expectedCash: "115.00",
  openingLbp: "900000",
  expectedLbp: "900000",
};

function standIn() {
  const close = vi.fn(async (_input: unknown) => ({ success: true as const }));
  const server = {
    pos: {
      reports: {
        shiftSummary: { query: vi.fn(async () => summary) },
        shiftClose: { query: vi.fn(async () => Promise.reject(new ServerCallError("not here"))) },
      },
      shifts: { close: { mutate: close } },
      cart: { listOpen: { query: vi.fn(async () => []) } },
      returns: { getPending: { query: vi.fn(async () => null) }, cancelExchange: { mutate: vi.fn() } },
    },
    business: { shiftVarianceApproval: { get: { query: vi.fn(async () => ({ usd: "20.00" })) } } },
  };
  return { server, close };
}

async function openDialog(stand: ReturnType<typeof standIn>) {
  const objects: PageObjects = { ...pageObjects, server: stand.server as unknown as PageObjects["server"] };
  const queries = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  await renderAt("/sale", {
    "/sale": () => (
      <QueryClientProvider client={queries}>
        <PageObjectsProvider objects={objects}>
          <CloseShiftDialog shiftId="shf_1" registerId="reg_front" colleagues={false} offersLira onClose={() => {}} />
        </PageObjectsProvider>
      </QueryClientProvider>
    ),
  });
}

const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;
const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });

beforeEach(() => {
  document.body.innerHTML = "";
});

describe("closing a shift", () => {
  it("refuses a count it cannot read, in words, and goes on only with both counts given", async () => {
    await openDialog(standIn());
    await screen.findByLabelText("Total lira in drawer (LBP)");
    for (const [usd, message] of [
      ["abc", "Type the amount in digits only, such as 150.00."],
      ["-20", "A float cannot be below zero."],
      ["99999999999", "That is more than a drawer holds. Check the amount."],
    ] as const) {
      type("Total Cash in Drawer (USD)", usd);
      expect(screen.getByRole("alert").textContent).toBe(message);
      expect(button("Next").disabled).toBe(true);
    }
    type("Total Cash in Drawer (USD)", "100");
    expect(button("Next").disabled).toBe(true);
    type("Total lira in drawer (LBP)", "0");
    expect(button("Next").disabled).toBe(false);
  });

  it("asks for the reason and a supervisor's PIN for a 25.06 combined difference, keeps the count through a failure, and closes once", async () => {
    const stand = standIn();
    stand.close.mockRejectedValueOnce(new ServerCallError("The server could not be reached.", { transport: true }));
    await openDialog(stand);
    await screen.findByLabelText("Total lira in drawer (LBP)");
    type("Total Cash in Drawer (USD)", "100");
    type("Total lira in drawer (LBP)", "0");
    await waitFor(() => expect(button("Next").disabled).toBe(false));
    fireEvent.click(button("Next"));
    await screen.findByText("Combined difference: $25.06");
    expect(screen.getByText("A difference over $20.00 needs a supervisor's approval.")).toBeTruthy();
    expect(button("Confirm Close").disabled).toBe(true);
    type("Supervisor PIN", "4826");
    type("What happened?", "   ");
    expect(button("Confirm Close").disabled).toBe(true);
    type("What happened?", "  Change given twice ");
    expect(button("Confirm Close").disabled).toBe(false);

    fireEvent.click(button("Confirm Close"));
    await screen.findByText("The server could not be reached.");
    fireEvent.click(button("Back"));
    expect((screen.getByLabelText("Total Cash in Drawer (USD)") as HTMLInputElement).value).toBe("100");
    fireEvent.click(button("Next"));
    fireEvent.click(await screen.findByRole("button", { name: "Confirm Close" }));
    fireEvent.click(button("Closing..."));
    await screen.findByText("Shift Closed Successfully");
    expect(stand.close).toHaveBeenCalledTimes(2);
    expect(stand.close).toHaveBeenLastCalledWith({
      shiftId: "shf_1",
      closingCash: 100,
      closingCashLbp: 0,
      varianceReason: "Change given twice",
      supervisorPin: "4826",
    });
    expect(await screen.findByText("Could not load the shift report")).toBeTruthy();
  }, 20_000);
});
