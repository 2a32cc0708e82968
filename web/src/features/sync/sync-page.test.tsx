import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resetToastsForTests, useToasts } from "../../platform/notify/toast-store";
import type { OutboxEntry, SyncHistoryEntry } from "../../domain/offline/records";
import { ServerCallError } from "../../domain/lib/call-error";
import { useSessionStore } from "../../platform/session/session-store";
import { outboxRow } from "../../test/outbox-rows";
import { SyncPage } from "./sync-page";
import type { SyncSources } from "./sync-sources";

vi.mock("../../platform/terminal/identity", () => ({
  useTerminalIdentity: () => ({ terminal: { businessId: "biz", registerId: "reg", terminalId: "t1" }, hydrated: true }),
}));

const sale = (id: string, number: string) =>
  JSON.stringify({
    clientRequestId: id,
    shiftId: "s1",
    rungAt: 1_000,
    transactionNumber: number,
    lines: [{ variantId: "v1", quantity: 2, quotedUnitPriceUsd: 2.5 }],
    tender: { paymentMethod: "cash" },
    quoted: { totalUsd: "5.00", totalLbp: "447500", exchangeRateUsdToLbp: 89500 },
  });

const row = (id: string, number: string, fields: Partial<OutboxEntry> = {}) => outboxRow(id, sale(id, number), fields);

const SHIFT_CLOSED = "The shift this sale was rung in has closed.";

/** A store of outbox and history rows, and the outbox's actions over it, as the page sees them. */
function fakeSources(outbox: OutboxEntry[], history: SyncHistoryEntry[] = []) {
  const listeners = new Set<() => void>();
  const changed = () => listeners.forEach((listener) => listener());
  const sources = {
    durable: true,
    failReads: false,
    runner: true,
    reachable: true,
    carryFailure: null as Error | null,
    storeIsDurable: vi.fn(async () => sources.durable),
    registers: vi.fn(async () => ["reg"]),
    readOutbox: vi.fn(async () => {
      if (sources.failReads) throw new Error("database is locked");
      return outbox.map((entry) => ({ ...entry }));
    }),
    readHistory: vi.fn(async () => history.map((entry) => ({ ...entry }))),
    readSetAside: vi.fn(async () => [] as OutboxEntry[]),
    productNames: vi.fn(async () => ({ v1: { name: "Espresso", sku: "ESP-1" } })),
    retry: vi.fn(async (key: { id: string }) => {
      const entry = outbox.find((e) => e.clientRequestId === key.id)!;
      Object.assign(entry, { status: "pending", attempts: 0, lastError: null });
      changed();
    }),
    kickRunners: vi.fn(() => sources.runner),
    carrySale: vi.fn(async (key: { id: string }, override: { supervisorPin: string; reason: string }) => {
      void override;
      if (sources.carryFailure) throw sources.carryFailure;
      const at = outbox.findIndex((e) => e.clientRequestId === key.id);
      const [entry] = outbox.splice(at, 1);
      history.push({ ...entry!, syncedAt: 5_000, serverTransactionId: "srv", discrepancies: [], serverResult: "{}" });
      changed();
    }),
    carryDrawerEvent: vi.fn(async () => undefined),
    isReachable: () => sources.reachable,
    onChange: (listener: () => void) => (listeners.add(listener), () => void listeners.delete(listener)),
    copyText: vi.fn(async (text: string) => void text),
    now: () => 10_000,
  };
  return sources;
}

async function mount(sources: ReturnType<typeof fakeSources>) {
  await act(async () => {
    render(<SyncPage sources={sources as unknown as SyncSources} />);
  });
}

async function press(name: string, within: HTMLElement = document.body) {
  await act(async () => {
    fireEvent.click(screenWithin(within).getByRole("button", { name, hidden: true }));
  });
}
async function openRow(text: string) {
  await act(async () => {
    fireEvent.click(screen.getByText(text));
  });
}
const screenWithin = (element: HTMLElement) => (element === document.body ? screen : within(element));
const toasts = () => useToasts.getState().toasts.map((toast) => `${toast.type}: ${toast.title}`);
const section = (name: string) => screen.getByRole("region", { name });

beforeEach(() => resetToastsForTests());
afterEach(() => useSessionStore.setState({ user: null }));

describe("the sync page", () => {
  it("says when the device cannot hold sales offline, and that nothing waits", async () => {
    const sources = fakeSources([]);
    sources.durable = false;
    await mount(sources);
    expect(screen.getByText("This device cannot hold sales while offline, so it has nothing to sync.")).toBeTruthy();
    expect(within(section("Not yet synced")).getByText("Nothing waiting")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Send now" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("keeps the rows it showed when a later read fails, and says so", async () => {
    const sources = fakeSources([row("c1", "POS-20261216-300001")]);
    await mount(sources);
    expect(screen.getByText("PRV-20261216-300001")).toBeTruthy();
    sources.failReads = true;
    await press("Send now");
    expect(screen.getByRole("alert").textContent).toContain("Could not read this till’s sync records.");
    expect(screen.getByText("PRV-20261216-300001")).toBeTruthy();
  });

  it("puts a blocked row back in the queue with Retry and wakes the runners", async () => {
    const sources = fakeSources([
      row("c1", "POS-20261216-300001", { status: "blocked", attempts: 1, lastError: "BAD_REQUEST: the variant is unknown" }),
    ]);
    await mount(sources);
    expect(
      screen.getByText(
        "1 sale needs attention. The server refused it or it failed too many times; it stays on this till until it is sent.",
      ),
    ).toBeTruthy();
    await openRow("PRV-20261216-300001");
    const dialog = screen.getByRole("dialog", { hidden: true });
    expect(within(dialog).getByText("2 × Espresso")).toBeTruthy();
    // The reference is the number as the paper printed it.
    expect(within(dialog).queryByText(/POS-/)).toBeNull();
    expect(within(dialog).queryByRole("button", { name: "Carry over", hidden: true })).toBeNull();
    await press("Retry", dialog);
    expect(sources.retry).toHaveBeenCalledWith({ id: "c1", businessId: "biz", registerId: "reg" }, 10_000);
    expect(sources.kickRunners).toHaveBeenCalled();
    expect(toasts()).toEqual(["success: Trying this sale again now."]);
    expect(within(section("Not yet synced")).getByText("Waiting")).toBeTruthy();
  });

  it("tells the person a retry waits for the connection while offline, and a failed retry why", async () => {
    const unreachable = "Unreachable after 12 attempts: Failed to fetch";
    const sources = fakeSources([
      row("c1", "POS-1", { status: "blocked", lastError: unreachable }),
      row("c2", "POS-2", { status: "blocked", lastError: unreachable, rungAt: 2_000 }),
    ]);
    sources.reachable = false;
    await mount(sources);
    await openRow("PRV-1");
    expect(screen.getByText("The server could not be reached after many tries. Check this till is online, then retry.")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Carry over", hidden: true })).toBeNull();
    await press("Retry");
    expect(toasts()).toEqual(["success: This sale will be tried again when the connection is back."]);
    sources.retry.mockRejectedValueOnce(new Error("database is locked"));
    await openRow("PRV-2");
    await press("Retry");
    expect(toasts()[1]).toBe("error: Could not put this sale back in the queue");
    expect(useToasts.getState().toasts[1]!.description).toBe("database is locked");
  });

  it("carries a shift-closed sale over with a supervisor's PIN and reason, after which it is synced", async () => {
    const sources = fakeSources([row("c1", "POS-20261216-300001", { status: "blocked", lastError: SHIFT_CLOSED })]);
    await mount(sources);
    await openRow("PRV-20261216-300001");
    expect(screen.getByText(/A supervisor can carry it over\./)).toBeTruthy();
    sources.carryFailure = new ServerCallError("Wrong supervisor PIN", { data: { code: "FORBIDDEN" } });
    await press("Carry over");
    expect(screen.getByText("Carrying a sale into a closed shift needs a supervisor.")).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText("Enter supervisor PIN"), { target: { value: " 1234 " } });
    fireEvent.change(screen.getByPlaceholderText("Why is this needed?"), { target: { value: "late sale" } });
    await press("Approve Override");
    expect(screen.getByText("Wrong supervisor PIN")).toBeTruthy();
    sources.carryFailure = null;
    await press("Approve Override");
    expect(sources.carrySale).toHaveBeenLastCalledWith(
      { id: "c1", businessId: "biz", registerId: "reg" },
      { supervisorPin: "1234", reason: "late sale" },
    );
    expect(toasts()).toEqual(["success: Carried into its shift."]);
    expect(screen.queryByRole("dialog", { hidden: true })).toBeNull();
    expect(within(section("Synced in the last 30 days")).getByText("PRV-20261216-300001")).toBeTruthy();
    expect(within(section("Not yet synced")).getByText("Nothing waiting")).toBeTruthy();
  });

  it.each([
    ["a running runner", { runner: true, reachable: true }, "success: Sending 2 waiting sales."],
    [
      "no runner",
      { runner: false, reachable: true },
      "warning: This till is not sending right now. Restart the app; the sales stay on this till until they are sent.",
    ],
    [
      "no connection",
      { runner: true, reachable: false },
      "warning: The server cannot be reached. Waiting sales will send by themselves when the connection is back.",
    ],
  ])("Send now with %s", async (_, state, said) => {
    const sources = fakeSources([row("c1", "POS-1"), row("c2", "POS-2"), row("c3", "POS-3", { status: "blocked", lastError: "x" })]);
    Object.assign(sources, state);
    await mount(sources);
    await press("Send now");
    expect(toasts()).toEqual([said]);
    expect(sources.kickRunners).toHaveBeenCalledTimes(state.reachable ? 1 : 0);
  });

  it("lists sales set aside from a previous business, copied only by someone who manages terminals", async () => {
    const sources = fakeSources([]);
    sources.readSetAside.mockResolvedValue([{ ...row("old", "POS-20250101-100001"), businessId: "old-biz", setAsideAt: 5 }]);
    useSessionStore.setState({ user: { permissions: ["pos.terminals.manage"] } as never });
    await mount(sources);
    const setAside = section("Set aside from a previous business");
    expect(within(setAside).getByText("POS-20250101-100001")).toBeTruthy();
    expect(within(setAside).getByText("old-biz")).toBeTruthy();
    await press("Copy details", setAside);
    expect(sources.copyText.mock.calls[0]![0]).toContain('"transactionNumber": "POS-20250101-100001"');
    expect(toasts()).toEqual(["success: Copied the set-aside sales"]);
  });
});
