import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { fireEvent, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { ServerCallError } from "../../domain/lib/call-error";
import { pageObjects, PageObjectsProvider, type PageObjects } from "../../platform/session/page-objects";
import { renderAt } from "../../test/test-routing";
import { MovementDialog, type MovementDialogProps } from "./movement-dialog";

const kick = vi.hoisted(() => vi.fn(async () => undefined));
vi.mock("../../platform/printing/print-hook", () => ({ openCashDrawer: kick }));

const owner = { shiftId: "shf_1", registerId: "reg_front", userId: "usr_cashier" };
const accountant = { permissions: ["pos.cash.drop", "admin.accounting.post"] };
const cashier = { permissions: ["pos.cash.drop"] };

async function open(answers: (() => Promise<unknown>)[], props: Partial<MovementDialogProps> = {}) {
  const recordDrawerEvent = vi.fn(async (_input: unknown) => (answers.shift() ?? (async () => ({ id: "dev_1" })))());
  const server = { pos: { shifts: { recordDrawerEvent: { mutate: recordDrawerEvent } } } };
  const objects: PageObjects = { ...pageObjects, server: server as unknown as PageObjects["server"] };
  const queries = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const onClose = vi.fn();
  await renderAt("/cash", {
    "/cash": () => (
      <QueryClientProvider client={queries}>
        <PageObjectsProvider objects={objects}>
          <MovementDialog type="drop" owner={owner} person={cashier} offersLira notAllowed="not yours" onClose={onClose} {...props} />
        </PageObjectsProvider>
      </QueryClientProvider>
    ),
  });
  return { recordDrawerEvent, onClose };
}

const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;
const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });
const sent = (mock: Awaited<ReturnType<typeof open>>["recordDrawerEvent"]) => mock.mock.calls.map(([input]) => input);
const boxRefusal = () => Promise.reject(new ServerCallError("NEGATIVE_BOX: The drawer's cash box would go below zero."));

beforeEach(() => kick.mockClear());

describe("a movement's dialog", () => {
  it("records a lira drop once however often it is pressed, opens the drawer and says it was kept on the till", async () => {
    const { recordDrawerEvent, onClose } = await open([
      async () => ({ queued: true, id: "crq_1", clientRequestId: "crq_1", type: "drop" }),
    ]);
    await screen.findByText("Amount (USD)");
    fireEvent.click(screen.getByRole("radio", { name: "LBP" }));
    type("Amount (LBP)", "50,000");
    type("Notes (optional)", "  to the safe  ");
    const record = button("Record Drop");
    fireEvent.click(record);
    fireEvent.click(record);
    expect(await screen.findByText("Kept on this till: it is sent when the connection returns.")).toBeTruthy();
    expect(screen.getByText("Cash drop recorded successfully.")).toBeTruthy();
    expect(sent(recordDrawerEvent)).toEqual([
      { ...owner, type: "drop", amount: 0, currency: "LBP", amountNative: 50000, notes: "to the safe" },
    ]);
    expect(kick).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(onClose).toHaveBeenCalled(), { timeout: 2000 });
  });

  it.each([
    ["1e3", "USD"],
    ["12.345", "USD"],
    ["Infinity", "USD"],
    ["12.5", "LBP"],
    ["abc", "USD"],
  ])("refuses %s in %s and sends nothing", async (typed, currency) => {
    const { recordDrawerEvent } = await open([]);
    await screen.findByText("Amount (USD)");
    if (currency === "LBP") fireEvent.click(screen.getByRole("radio", { name: "LBP" }));
    type(`Amount (${currency})`, typed);
    fireEvent.click(button("Record Drop"));
    expect(await screen.findByRole("alert")).toHaveProperty("textContent", "Please enter a valid amount greater than 0.");
    expect(recordDrawerEvent).not.toHaveBeenCalled();
  });

  it.each(["0", "-0", "-5", ""])("keeps the record button disabled for %j", async (typed) => {
    await open([]);
    await screen.findByText("Amount (USD)");
    type("Amount (USD)", typed);
    expect(button("Record Drop").disabled).toBe(true);
  });

  it("offers an accountant to record a box refusal anyway, once, with the override", async () => {
    const { recordDrawerEvent } = await open([boxRefusal, boxRefusal], { person: accountant });
    await screen.findByText("Amount (USD)");
    type("Amount (USD)", "500");
    fireEvent.click(button("Record Drop"));
    expect((await screen.findByRole("alert")).textContent).toBe("The drawer's cash box would go below zero.");
    fireEvent.click(button("Record anyway"));
    await waitFor(() => expect(recordDrawerEvent).toHaveBeenCalledTimes(2));
    await waitFor(() => expect(screen.queryByRole("button", { name: "Record anyway" })).toBeNull());
    expect(sent(recordDrawerEvent)[1]).toEqual({ ...owner, type: "drop", amount: 500, allowNegativeBox: true });
    expect((screen.getByLabelText("Amount (USD)") as HTMLInputElement).value).toBe("500");
    expect(kick).not.toHaveBeenCalled();
  });

  it("never offers the override to a cashier, and shows the card's note for a missing right", async () => {
    await open([
      boxRefusal,
      () => Promise.reject(new ServerCallError("Permission 'pos.cash.drop' required", { data: { code: "FORBIDDEN" } })),
    ]);
    await screen.findByText("Amount (USD)");
    type("Amount (USD)", "500");
    fireEvent.click(button("Record Drop"));
    await screen.findByRole("alert");
    expect(screen.queryByRole("button", { name: "Record anyway" })).toBeNull();
    fireEvent.click(button("Record Drop"));
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("not yours"));
  });

  it("asks a payout for its reason and sends it trimmed as the notes", async () => {
    const { recordDrawerEvent } = await open([], { type: "payout", offersLira: false });
    await screen.findByText("Amount (USD)");
    expect(screen.queryByRole("radio")).toBeNull();
    type("Amount (USD)", "12.50");
    type("Reason (required)", "   ");
    expect(button("Process Payout").disabled).toBe(true);
    type("Reason (required)", " ice ");
    fireEvent.click(button("Process Payout"));
    expect(await screen.findByText("Payout recorded successfully.")).toBeTruthy();
    expect(screen.queryByText("Kept on this till: it is sent when the connection returns.")).toBeNull();
    expect(sent(recordDrawerEvent)).toEqual([{ ...owner, type: "payout", amount: 12.5, notes: "ice" }]);
  });
});
