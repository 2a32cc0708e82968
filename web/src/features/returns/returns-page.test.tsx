import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { ReturnLookup, ReturnLookupItem, ReturnRecorded } from "../../../../contract/server";
import { ServerCallError } from "../../domain/lib/call-error";
import { pageObjects, PageObjectsProvider, type PageObjects } from "../../platform/session/page-objects";
import { useSessionStore } from "../../platform/session/session-store";
import { useTillSession } from "../../platform/session/till-session";
import { renderAt } from "../../test/test-routing";
import { ReturnsPage } from "./returns-page";

vi.mock("./return-receipt", () => ({ useReturnReceipt: () => () => {} }));

function item(
  id: string,
  productName: string,
  quantity: number,
  unitPriceUsd: string,
  fields: Partial<ReturnLookupItem> = {},
): ReturnLookupItem {
  return {
    id,
    variantId: `var_${id}`,
    productName,
    variantSku: null,
    variantAttributes: {},
    quantity,
    unitPriceUsd,
    discountAmount: null,
    returnedQuantity: 0,
    availableQuantity: quantity,
    packConfigId: null,
    packUnitsPerPack: null,
    ...fields,
  };
}

// Three juices at 10.00 for the three, 1.25 kg of apples, five serial-numbered headphones.
const sale: ReturnLookup = {
  transaction: {
    id: "txn_1",
    type: "sale",
    status: "completed",
    createdAt: new Date("2026-12-17T10:00:00Z"),
    paymentMethod: "cash",
    orderType: null,
    totalUsd: "268.74",
    totalLbp: "0",
    exchangeRateUsdToLbp: 89500,
    roundingUsd: "0.00",
  },
  items: [
    item("juice", "Orange juice", 3, "3.50", { discountAmount: "0.50" }),
    item("apples", "Apples", 1.25, "6.99"),
    item("phones", "Headphones", 5, "50.00"),
  ],
  serials: ["A", "B", "C", "D", "E"].map((serial) => ({ variantId: "var_phones", serial })),
  legalNumber: null,
};

const recorded: ReturnRecorded = {
  id: "ret_1",
  returnNumber: "RET-000001",
  refundAmountUsd: "100.00",
  refundAmountLbp: "8950000",
  status: "completed",
  creditNoteNumber: null,
  refundLegs: [{ method: "cash", currency: "USD", amountUsd: "100.00", amountNative: "100.00" }],
};

function standIn() {
  const overLimit = new ServerCallError("A refund of $100.00 exceeds your limit of $50.00.", {
    data: { code: "FORBIDDEN", httpStatus: 403, domainCode: "RETURN_OVER_LIMIT" },
  });
  let answer: (value: ReturnRecorded) => void = () => {};
  const create = vi.fn(async (_input: unknown) => Promise.reject(overLimit));
  const createWithOverride = vi.fn((_input: unknown) => new Promise<ReturnRecorded>((resolve) => (answer = resolve)));
  const server = {
    pos: {
      returns: {
        lookupOrder: { query: vi.fn(async () => sale) },
        create: { mutate: create },
        createWithOverride: { mutate: createWithOverride },
      },
    },
  };
  return { server, create, createWithOverride, answer: (value: ReturnRecorded) => answer(value) };
}

async function open(stand: ReturnType<typeof standIn>, at = "/returns") {
  const objects: PageObjects = { ...pageObjects, server: stand.server as unknown as PageObjects["server"] };
  const queries = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  await renderAt(at, {
    "/returns": () => (
      <QueryClientProvider client={queries}>
        <PageObjectsProvider objects={objects}>
          <ReturnsPage />
        </PageObjectsProvider>
      </QueryClientProvider>
    ),
  });
}

const button = (name: string | RegExp) => screen.getByRole("button", { name }) as HTMLButtonElement;
const tick = (name: string) => fireEvent.click(screen.getByRole("checkbox", { name }));

async function toSelection() {
  fireEvent.change(screen.getByPlaceholderText("INV-000123 or transaction number..."), { target: { value: " TX-000001 " } });
  fireEvent.click(button("Search"));
  fireEvent.click(await screen.findByRole("button", { name: "Start Return" }));
  await screen.findByText("Select Items to Return");
}

beforeEach(() => {
  document.body.innerHTML = "";
  useSessionStore.setState({ user: { id: "usr_cashier", permissions: ["pos.return.create"] } as never });
  useTillSession.setState({ registerId: "reg_front" });
});

describe("the returns screen", () => {
  it("tells a cashier without the permission that returns need a supervisor", async () => {
    useSessionStore.setState({ user: { id: "usr_seller", permissions: ["pos.sale.create"] } as never });
    await open(standIn());
    expect(screen.getByText("Returns need a supervisor")).toBeTruthy();
    expect(screen.queryByText("Find Original Transaction")).toBeNull();
  });

  it("opens on the sale the address names, as the transactions screen links to it", async () => {
    const stand = standIn();
    await open(stand, "/returns?sale=TX-000042");
    await screen.findByText("Transaction Found");
    expect(stand.server.pos.returns.lookupOrder.query).toHaveBeenCalledWith({ transactionNumber: "TX-000042" });
    expect((screen.getByPlaceholderText("INV-000123 or transaction number...") as HTMLInputElement).value).toBe("TX-000042");
  });

  it("steps whole counts between one and what is left, takes a weighed line whole, and asks which serials came back", async () => {
    const stand = standIn();
    await open(stand);
    await toSelection();
    expect(stand.server.pos.returns.lookupOrder.query).toHaveBeenCalledWith({ transactionNumber: "TX-000001" });
    tick("Apples");
    expect(screen.queryByRole("button", { name: "One more Apples" })).toBeNull();
    tick("Orange juice");
    fireEvent.click(button("One more Orange juice"));
    expect(screen.getByText("3 of 3")).toBeTruthy();
    fireEvent.click(button("One fewer Orange juice"));
    fireEvent.click(button("One fewer Orange juice"));
    fireEvent.click(button("One fewer Orange juice"));
    expect(screen.getByText("1 of 3")).toBeTruthy();
    // 1 of 3 juices (3.33) and all the apples (8.74).
    expect(screen.getByTestId("returns-refund-total").textContent).toContain("12.07");
    tick("Apples");
    tick("Headphones");
    fireEvent.click(button("One fewer Headphones"));
    fireEvent.click(button("One fewer Headphones"));
    fireEvent.click(button("One fewer Headphones"));
    fireEvent.click(button("Continue"));
    await screen.findByText("Which 2 of Headphones came back? Tick their serial numbers.");
    expect(button("Process Return").disabled).toBe(true);
    tick("B");
    expect(button("Process Return").disabled).toBe(true);
    tick("D");
    expect((screen.getByRole("checkbox", { name: "E" }) as HTMLInputElement).disabled).toBe(true);
    expect(button("Process Return").disabled).toBe(false);
  });

  it("sends a refund above the limit to a supervisor by its code, and a double press records it once", async () => {
    const stand = standIn();
    await open(stand);
    await toSelection();
    tick("Headphones");
    fireEvent.click(button("One fewer Headphones"));
    fireEvent.click(button("One fewer Headphones"));
    fireEvent.click(button("One fewer Headphones"));
    fireEvent.click(button("Continue"));
    tick("A");
    tick("C");
    fireEvent.click(button("Process Return"));
    fireEvent.click(button(/Process/));
    await screen.findByText(/Return of \$100\.00/);
    expect(screen.getByText("A refund of $100.00 exceeds your limit of $50.00.")).toBeTruthy();
    expect(stand.create).toHaveBeenCalledTimes(1);
    fireEvent.change(screen.getByLabelText("Supervisor PIN"), { target: { value: "582914" } });
    fireEvent.change(screen.getByLabelText("Reason for Override"), { target: { value: "damaged" } });
    const approve = screen.getByText("Approve Override");
    fireEvent.click(approve);
    fireEvent.click(approve);
    await waitFor(() => expect(stand.createWithOverride).toHaveBeenCalledTimes(1));
    expect(stand.createWithOverride.mock.calls[0]![0]).toMatchObject({
      originalTransactionId: "txn_1",
      lines: [{ itemId: "phones", quantity: 2 }],
      serials: [
        { variantId: "var_phones", serial: "A" },
        { variantId: "var_phones", serial: "C" },
      ],
      registerId: "reg_front",
      supervisorPin: "582914",
      overrideReason: "damaged",
    });
    await act(async () => stand.answer(recorded));
    await screen.findByText("Return Processed");
    expect(screen.getByText("Cash in USD")).toBeTruthy();
  });
});
