import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { AlertTriangle, ShoppingBag } from "lucide-react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { AlertCard } from "./alert-card";
import { DataTableCard, PLACEHOLDER_ROWS, type DataTableCardProps } from "./data-table-card";
import { MetricTile } from "./metric-tile";
import { BADGE_POLL_MS } from "../hubs/polled-count";
import { CountBadge, PolledBadge } from "./polled-badge";

describe("the metric tile", () => {
  it.each([
    ["up", true, "Up", "is-good"],
    ["up", false, "Up", "is-bad"],
    ["down", true, "Down", "is-bad"],
    ["down", false, "Down", "is-good"],
    ["flat", true, "No change", "is-neutral"],
  ] as const)("a move %s where up is good (%s) reads %s and is %s", (trend, upIsGood, words, tone) => {
    render(
      <MetricTile
        title="Net sales today"
        value="$1,204.50"
        trend={trend}
        upIsGood={upIsGood}
        description="$980.00 by this time last week"
      />,
    );
    expect(screen.getByRole("img", { name: words }).className).toContain(tone);
    expect(screen.getByText("$980.00 by this time last week")).toBeTruthy();
  });

  it("shows no arrow when there is nothing to compare with", () => {
    render(<MetricTile title="Open orders" value="7" />);
    expect(screen.queryByRole("img")).toBeNull();
  });
});

describe("the alert card", () => {
  it("raises a warning to a screen reader and leaves information quiet", () => {
    const { rerender } = render(
      <AlertCard title="3 items are out of stock" icon={AlertTriangle} tone="warning" action={<a href="/inventory">Review</a>} />,
    );
    expect(within(screen.getByRole("alert")).getByRole("link", { name: "Review" })).toBeTruthy();
    rerender(<AlertCard title="Backup done" icon={AlertTriangle} tone="info" />);
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByText("Backup done").closest("section")!.className).toContain("is-info");
  });
});

interface Order {
  number: string;
  total: string;
}

const COLUMNS: DataTableCardProps<Order>["columns"] = [
  { key: "number", header: "Order", cell: (row) => row.number },
  { key: "total", header: "Total", align: "end", cell: (row) => row.total },
];

function table(props: Partial<DataTableCardProps<Order>>) {
  return (
    <DataTableCard<Order> title="Recent orders" icon={ShoppingBag} columns={COLUMNS} rows={[]} rowKey={(row) => row.number} {...props} />
  );
}

describe("the data-table card", () => {
  const bodyRows = () => within(screen.getAllByRole("rowgroup")[1]!).getAllByRole("row");

  it("holds five placeholder rows while it loads", () => {
    render(table({ loading: true, rows: undefined }));
    expect(document.querySelectorAll("tbody tr.kit-table-placeholder")).toHaveLength(PLACEHOLDER_ROWS);
    expect(screen.getByRole("table").getAttribute("aria-busy")).toBe("true");
  });

  it("tells a failure with Try again, and the empty text when there are no rows", () => {
    const retry = vi.fn();
    const { rerender } = render(table({ error: "The server did not answer.", onRetry: retry }));
    fireEvent.click(within(screen.getByRole("alert")).getByRole("button", { name: "Try again" }));
    expect(retry).toHaveBeenCalledOnce();
    rerender(table({ emptyText: "No orders today." }));
    expect(screen.getByText("No orders today.")).toBeTruthy();
    rerender(table({}));
    expect(screen.getByText("Nothing to show yet.")).toBeTruthy();
  });

  it("lists the rows, figures at the end, with its caption and notice", () => {
    render(
      table({
        rows: [
          { number: "S-1001", total: "$12.00" },
          { number: "S-1002", total: "$3.50" },
        ],
        caption: "Last 5 orders",
        notice: "Showing the newest only.",
      }),
    );
    const rows = bodyRows();
    expect(rows.map((row) => row.textContent)).toEqual(["S-1001$12.00", "S-1002$3.50"]);
    expect(within(rows[0]!).getAllByRole("cell")[1]!.className).toBe("is-end");
    expect(screen.getByText("Last 5 orders")).toBeTruthy();
    expect(screen.getByText("Showing the newest only.")).toBeTruthy();
  });
});

describe("the count badge", () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it("shows 99+ above 99 and nothing for none", () => {
    const { container, rerender } = render(<CountBadge count={150} />);
    expect(container.textContent).toBe("99+");
    rerender(<CountBadge count={0} />);
    expect(container.textContent).toBe("");
  });

  function withQueries(children: ReactNode) {
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    return <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  }

  it("asks again every minute, and never for a person who may not see it", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    let open = 4;
    const fetch = vi.fn(async () => open);
    const { container, rerender } = render(withQueries(<PolledBadge queryKey={["shortfalls"]} fetch={fetch} enabled={false} />));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(BADGE_POLL_MS * 2);
    });
    expect(fetch).not.toHaveBeenCalled();
    expect(container.textContent).toBe("");

    rerender(withQueries(<PolledBadge queryKey={["shortfalls"]} fetch={fetch} enabled />));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(10);
    });
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(container.textContent).toBe("4");
    open = 120;
    await act(async () => {
      await vi.advanceTimersByTimeAsync(BADGE_POLL_MS - 100);
    });
    expect(fetch).toHaveBeenCalledTimes(1);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(200);
    });
    expect(fetch).toHaveBeenCalledTimes(2);
    expect(container.textContent).toBe("99+");
  });
});
