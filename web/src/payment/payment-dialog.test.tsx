import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, render, screen } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import type { Cart } from "../../../contract/server";
import { pageObjects, PageObjectsProvider, type PageObjects } from "../session/page-objects";
import { useTillSession } from "../session/till-session";
import { PaymentDialog, QUICK_ROUNDING_WAIT_MS } from "./payment-dialog";

// The server is in reach throughout: a till out of reach does not wait for the rounding.
vi.mock("../server/use-connectivity", () => ({
  useConnectivity: () => ({ status: "connected", lastPingMs: 5, lastSuccessAt: 0 }),
}));

const ROUNDING = { rules: { LBP: { step: "5000", mode: "nearest" as const } }, tenders: "cash" as const };

function cartOf(fields: Partial<Cart>): Cart {
  return {
    cartId: "cart_1",
    items: [],
    priceCurrency: "USD",
    exchangeRateUsdToLbp: 89_500,
    subtotalUsd: "12.00",
    subtotalLbp: "1074000",
    discountTotalUsd: "0.00",
    discountTotalLbp: "0",
    deliveryFeeUsd: "0.00",
    deliveryFeeLbp: "0",
    deliveryFeeWaivedUsd: "0.00",
    deliveryFeeWaivedLbp: "0",
    deliveryFreeOverUsd: null,
    deliveryFreeOverLbp: null,
    totalUsd: "12.00",
    totalLbp: "1074000",
    orderType: null,
    tableId: null,
    tableName: null,
    guestCount: null,
    label: null,
    customerId: null,
    employeeId: null,
    employeeName: null,
    deliveryAppId: null,
    appOrderNumber: null,
    firedAt: null,
    ...fields,
  };
}

/** The dialog in quick mode over a stand-in server; the rounding answers when `rounding` resolves. */
function quickPayment(cart: Cart, rounding: Promise<unknown>) {
  const processPayment = vi.fn(async (_input: object) => ({ id: "txn_1" }));
  const askRounding = vi.fn(() => rounding);
  const server = {
    pos: { cart: { get: { query: vi.fn(async () => cart) } }, processPayment: { mutate: processPayment } },
    business: {
      cashRounding: { get: { query: askRounding } },
      paymentMethods: { get: { query: vi.fn(async () => [{ method: "cash", enabled: true }]) } },
      denominations: { get: { query: vi.fn(async () => ({ value: null })) } },
    },
  };
  const objects = { ...pageObjects, server: server as unknown as PageObjects["server"] };
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  useTillSession.setState({ registerId: "reg_front", shiftId: "shf_1" });
  const onDone = vi.fn();
  render(
    <QueryClientProvider client={queryClient}>
      <PageObjectsProvider objects={objects}>
        <PaymentDialog request={{ registerId: "reg_front", cartId: "cart_1", mode: "quick", serials: [] }} onDone={onDone} />
      </PageObjectsProvider>
    </QueryClientProvider>,
  );
  return { processPayment, onDone, askRounding };
}

describe("quick cash", () => {
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it("takes the exact amount of a dollar cart once, without showing the dialog", async () => {
    const { processPayment, onDone } = quickPayment(cartOf({}), Promise.resolve(ROUNDING));
    await vi.waitFor(() => expect(onDone).toHaveBeenCalled());
    expect(processPayment).toHaveBeenCalledTimes(1);
    expect(processPayment.mock.calls[0]![0]).toMatchObject({
      paymentMethod: "cash",
      amountTendered: 12,
      expectedCartTotalUsd: "12.00",
      registerId: "reg_front",
      shiftId: "shf_1",
    });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("shows the dialog of a lira-priced cart after waiting for rounding settings that do not come", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const liraCart = cartOf({ priceCurrency: "LBP", totalLbp: "1075000" });
    const { processPayment, askRounding } = quickPayment(liraCart, new Promise(() => {}));
    // The dialog is drawn for the cart and waits, hidden.
    await vi.waitFor(() => expect(askRounding).toHaveBeenCalled());
    await act(async () => {
      await vi.advanceTimersByTimeAsync(QUICK_ROUNDING_WAIT_MS - 100);
    });
    expect(screen.queryByRole("dialog", { hidden: true })).toBeNull();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(200);
    });
    await vi.waitFor(() => expect(screen.getByRole("dialog", { hidden: true })).toBeTruthy());
    expect(processPayment).not.toHaveBeenCalled();
  });
});
