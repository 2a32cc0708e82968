import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import type { ShiftListInput, ShiftRow } from "../../../../contract/server";
import { ServerCallError } from "../../domain/lib/call-error";
import { resetToastsForTests, useToasts } from "../../platform/notify/toast-store";
import type { ServerClient } from "../../platform/server/client";
import { pageObjects, PageObjectsProvider } from "../../platform/session/page-objects";
import { useSessionStore } from "../../platform/session/session-store";
import { ShiftHistoryPage } from "./shift-history-page";

const row = (n: number): ShiftRow => ({
  id: `shf_${n}`,
  registerId: "reg_front",
  cashierId: n % 2 ? "usr_cashier" : "usr_manager",
  registerName: `Till ${n}`,
  cashierName: n % 2 ? "Lina Saad" : "Karim Nassar",
  openedAt: new Date("2026-01-02T07:00:00Z"),
  closedAt: new Date("2026-01-02T09:59:59Z"),
  status: "closed",
  openingCash: "100.00",
  closingCash: "99.00",
  discrepancy: "-1.00",
});

function mount(list: (input: ShiftListInput) => Promise<{ shifts: ShiftRow[]; total: number }>) {
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const pos = { register: { list: { query: async () => [{ id: "reg_front", name: "Front Till" }] } }, shifts: { list: { query: list } } };
  render(
    <QueryClientProvider client={queryClient}>
      <PageObjectsProvider objects={{ ...pageObjects, server: { pos } as unknown as ServerClient }}>
        <ShiftHistoryPage />
      </PageObjectsProvider>
    </QueryClientProvider>,
  );
}

describe("the shift history", () => {
  beforeEach(() => {
    resetToastsForTests();
    useSessionStore.setState({ user: { id: "usr_shifts", permissions: ["pos.shift.view_all"] } as never });
  });

  it.each([
    [
      "a refused permission shows the panel naming it",
      new ServerCallError("Permission 'pos.shift.view_all' required", { data: { code: "FORBIDDEN" } }),
    ],
    [
      "another failure shows its message with a retry",
      new ServerCallError("The server is restarting", { data: { code: "INTERNAL_SERVER_ERROR" } }),
    ],
  ])("%s", async (_what, failure) => {
    let calls = 0;
    mount(async () => {
      calls += 1;
      throw failure;
    });
    if (failure.data?.code === "FORBIDDEN") {
      await waitFor(() =>
        expect(document.querySelector(".missing-permission")?.getAttribute("data-permission")).toBe("pos.shift.view_all"),
      );
      return;
    }
    await screen.findByText("Could not load shifts: The server is restarting");
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    await waitFor(() => expect(calls).toBe(2));
  });

  it("a row's C narrows to its cashier from the first page, and the selection goes with the notice", async () => {
    const asked: ShiftListInput[] = [];
    mount(async (input) => {
      asked.push(input);
      return { shifts: Array.from({ length: 20 }, (_, n) => row(input.offset + n)), total: input.cashierId ? 20 : 45 };
    });
    await screen.findByText("Till 0");
    fireEvent.click(screen.getByRole("button", { name: "Next" }));
    await screen.findByText("Till 20");
    const rows = screen.getAllByRole("row").slice(1);
    expect(within(rows[0]!).getByText("2h 59m")).toBeTruthy();
    expect(within(rows[0]!).getByText("OK")).toBeTruthy();
    fireEvent.focus(rows[0]!);
    fireEvent.keyDown(rows[0]!, { key: "c" });
    await waitFor(() => expect(asked.at(-1)).toEqual({ cashierId: "usr_manager", limit: 20, offset: 0 }));
    expect(useToasts.getState().toasts.map((toast) => toast.title)).toEqual(["Selection cleared — the filters changed"]);
    expect(screen.getByRole("button", { name: "Clear filters" })).toBeTruthy();
  });
});
