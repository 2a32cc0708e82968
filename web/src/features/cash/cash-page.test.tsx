import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DrawerEvent } from "../../../../contract/server";
import { ServerCallError } from "../../domain/lib/call-error";
import { pageObjects, PageObjectsProvider, type PageObjects } from "../../platform/session/page-objects";
import { useSessionStore } from "../../platform/session/session-store";
import { useTillSession } from "../../platform/session/till-session";
import { renderAt } from "../../test/test-routing";
import { CashPage } from "./cash-page";

vi.mock("../../platform/printing/print-hook", () => ({ openCashDrawer: vi.fn(async () => undefined) }));

const event = (id: string, type: string, createdAt: string, money: Partial<DrawerEvent> = {}): DrawerEvent => ({
  id,
  type,
  amount: "0.00",
  currency: "USD",
  amountNative: null,
  notes: null,
  createdAt: new Date(createdAt),
  ...money,
});

async function showPage(permissions: string[], drawerEvents: () => Promise<DrawerEvent[]> = async () => []) {
  useSessionStore.setState({ user: { id: "usr_cashier", permissions } as never });
  const recordDrawerEvent = vi.fn(async (_input: unknown) => event("dev_9", "no_sale", "2026-12-18T08:00:00Z"));
  const server = {
    pos: { shifts: { recordDrawerEvent: { mutate: recordDrawerEvent }, drawerEvents: { query: vi.fn(drawerEvents) } } },
    business: { cashRounding: { get: { query: vi.fn(async () => null) } } },
  };
  const objects: PageObjects = { ...pageObjects, server: server as unknown as PageObjects["server"] };
  const queries = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  await renderAt("/cash", {
    "/cash": () => (
      <QueryClientProvider client={queries}>
        <PageObjectsProvider objects={objects}>
          <CashPage />
        </PageObjectsProvider>
      </QueryClientProvider>
    ),
  });
  return { recordDrawerEvent, drawerEvents: server.pos.shifts.drawerEvents.query };
}

const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;

beforeEach(() => useTillSession.setState({ registerId: "reg_front", shiftId: "shf_1", shiftCloseRequested: false }));
afterEach(() => vi.useRealTimers());

describe("the cash screen", () => {
  it("shows nothing without a shift", async () => {
    useTillSession.setState({ shiftId: null });
    const { drawerEvents } = await showPage(["pos.cash.drop"]);
    expect(screen.queryByRole("heading", { name: "Cash Drop" })).toBeNull();
    expect(drawerEvents).not.toHaveBeenCalled();
  });

  it("disables what the role may not do, says why, and offers End Shift only to those who close shifts", async () => {
    await showPage(["pos.cash.payout"]);
    await screen.findByRole("heading", { name: "Drawer Event Log" });
    for (const name of ["Record Drop", "Record Pay In", "Open Drawer"]) expect(button(name).disabled).toBe(true);
    expect(button("Record Payout").disabled).toBe(false);
    expect(
      screen.getAllByText(/^Your role can't record cash drops or open the drawer\. Ask an administrator to add “.+” to it\.$/),
    ).toHaveLength(2);
    expect(screen.getByText(/^Your role can't record cash moved between the drawer and the safe\./)).toBeTruthy();
    expect(screen.queryByRole("heading", { name: "End Shift" })).toBeNull();
  });

  it("asks the till frame to close the shift from the End Shift card", async () => {
    await showPage(["pos.cash.drop", "pos.shift.close"]);
    fireEvent.click(await screen.findByRole("button", { name: "End Shift" }));
    expect(useTillSession.getState().shiftCloseRequested).toBe(true);
    expect(screen.queryByText("Paying out needs a supervisor. Ask one to sign in on this till.")).toBeTruthy();
  });

  it("opens the drawer as a no-sale once, then rests two seconds reading Drawer Opened", async () => {
    const { recordDrawerEvent } = await showPage(["pos.cash.drop"]);
    const open = await screen.findByRole("button", { name: "Open Drawer" });
    vi.useFakeTimers({ shouldAdvanceTime: true });
    fireEvent.click(open);
    fireEvent.click(open);
    await screen.findByText("No-sale event recorded.");
    expect(button("Drawer Opened").disabled).toBe(true);
    expect(recordDrawerEvent.mock.calls.map(([input]) => input)).toEqual([
      { shiftId: "shf_1", registerId: "reg_front", userId: "usr_cashier", type: "no_sale", amount: 0, notes: "No sale - drawer opened" },
    ]);
    await act(async () => vi.advanceTimersByTime(2000));
    await waitFor(() => expect(button("Open Drawer").disabled).toBe(false));
  });

  it("lists the shift's events newest first, each in its own currency, with any other type as it came", async () => {
    await showPage(["pos.cash.drop"], async () => [
      event("a", "opening", "2026-12-18T08:00:00Z", { amount: "100.00" }),
      event("b", "drop", "2026-12-18T09:00:00Z", { currency: "LBP", amountNative: "50000", notes: "to the safe" }),
      event("c", "float_top_up", "2026-12-18T08:30:00Z", { amount: "5.00" }),
    ]);
    await screen.findByText("to the safe");
    const rows = screen.getAllByRole("row").slice(1);
    expect(rows.map((row) => row.getAttribute("data-type"))).toEqual(["drop", "float_top_up", "opening"]);
    expect(rows[0]!.textContent).toMatch(/Drop.*LBP\s?50,000.*to the safe/);
    expect(rows[1]!.textContent).toContain("float_top_up");
    expect(rows[2]!.textContent).toMatch(/Opening.*\$100\.00/);
  });

  it.each([
    ["nothing yet", async () => [], "No drawer events recorded for this shift yet."],
    [
      "no connection",
      async () => Promise.reject(new ServerCallError("fetch failed", { transport: true })),
      "The drawer log needs the connection. Movements recorded on this till while offline are in Settings › Sync until they reach the server.",
    ],
    [
      "another failure",
      async () => Promise.reject(new ServerCallError("boom", { data: { code: "INTERNAL_SERVER_ERROR" } })),
      "Failed to load events. Please try again.",
    ],
  ] as const)("says so when the log has %s", async (_, answer, text) => {
    await showPage(["pos.cash.drop"], answer as () => Promise<DrawerEvent[]>);
    expect(await screen.findByText(text)).toBeTruthy();
  });

  it("reads the log again on Retry", async () => {
    const { drawerEvents } = await showPage(["pos.cash.drop"], async () => Promise.reject(new ServerCallError("boom")));
    fireEvent.click(await screen.findByRole("button", { name: "Retry" }));
    await waitFor(() => expect(drawerEvents).toHaveBeenCalledTimes(2));
  });
});
