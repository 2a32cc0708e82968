import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import type { CommissionRecord } from "../../../../contract/server";
import { enabledModulesKey } from "../../platform/server/queries";
import type { ServerClient } from "../../platform/server/client";
import { pageObjects, PageObjectsProvider } from "../../platform/session/page-objects";
import { useSessionStore } from "../../platform/session/session-store";
import { MyCommissionsPage } from "./my-commissions-page";

const record = (n: number): CommissionRecord => ({
  id: `com_${n}`,
  transactionId: `${String(n).padStart(8, "0")}-aaaa-bbbb-cccc-dddddddddddd`,
  saleAmountUsd: "20.00",
  commissionAmountUsd: "1.00",
  status: "accrued",
  periodStart: "2026-12-01",
});

function mount(modules: string[], total: number, asked: number[]) {
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  queryClient.setQueryData(enabledModulesKey(), modules);
  const commission = {
    mine: {
      summary: { query: async () => ({ totalSalesUsd: "120.50", totalCommissionUsd: "6.03", recordCount: 4 }) },
      records: {
        query: async ({ limit }: { limit: number }) => {
          asked.push(limit);
          return { items: Array.from({ length: Math.min(limit, total) }, (_, n) => record(n)), total };
        },
      },
      payouts: { query: async () => ({ items: [], total: 0 }) },
    },
  };
  render(
    <QueryClientProvider client={queryClient}>
      <PageObjectsProvider objects={{ ...pageObjects, server: { commission } as unknown as ServerClient }}>
        <MyCommissionsPage />
      </PageObjectsProvider>
    </QueryClientProvider>,
  );
}

describe("my commissions", () => {
  beforeEach(() => useSessionStore.setState({ user: { id: "usr_cashier" } as never }));

  it("shows nothing, and asks nothing, while the commissions module is off", async () => {
    const asked: number[] = [];
    mount(["pos-core"], 30, asked);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(screen.queryByText("My Commissions")).toBeNull();
    expect(asked).toEqual([]);
  });

  it("grows the records ten at a time on request, and at 200 of 250 shows the notice instead of Load more", async () => {
    const asked: number[] = [];
    mount(["commissions"], 250, asked);
    await screen.findByText("Showing 10 of 250");
    expect(screen.getByText("$120.50")).toBeTruthy();
    expect(screen.getByText("No payouts found")).toBeTruthy();
    for (let shown = 20; shown <= 200; shown += 10) {
      fireEvent.click(await screen.findByRole("button", { name: "Load more" }));
      await screen.findByText(`Showing ${shown} of 250`);
    }
    expect(asked.at(-1)).toBe(200);
    await waitFor(() => expect(screen.queryByRole("button", { name: "Load more" })).toBeNull());
    expect(screen.getByText("Only the first 200 rows can be listed — narrow the filters")).toBeTruthy();
    expect(screen.getAllByText("00000199")).toHaveLength(1);
  });
});
