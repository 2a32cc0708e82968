import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { ShiftCloseReport, ShiftDetails } from "../../../../contract/server";
import { ServerCallError } from "../../domain/lib/call-error";
import type { ReportRecord } from "../../platform/printing/print-hook";
import type { ServerClient } from "../../platform/server/client";
import { pageObjects, PageObjectsProvider } from "../../platform/session/page-objects";
import { closedShift } from "../../test/shift-close-report";
import { ShiftDetailsDialog } from "./shift-details-dialog";

const printed = vi.hoisted(() => ({ reports: [] as ReportRecord[] }));
vi.mock("../../platform/printing/print-hook", () => ({
  usePrintHook: () => ({
    isPrinting: false,
    printReport: async (report: ReportRecord) => void printed.reports.push(report),
  }),
}));

const shift: ShiftDetails = {
  id: "shf_1",
  status: "closed",
  openedAt: new Date("2026-01-02T07:00:00Z"),
  closedAt: new Date("2026-01-02T15:00:00Z"),
  openingCash: "100.00",
  expectedCash: "130.00",
  closingCash: "129.50",
  discrepancy: "-0.50",
};

function mount(report: () => Promise<ShiftCloseReport>) {
  const asked: string[] = [];
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const pos = {
    shifts: {
      get: { query: async () => shift },
      drawerEvents: { query: async () => [] },
    },
    reports: {
      shiftClose: {
        query: async ({ shiftId }: { shiftId: string }) => {
          asked.push(shiftId);
          return report();
        },
      },
    },
  };
  render(
    <QueryClientProvider client={queryClient}>
      <PageObjectsProvider objects={{ ...pageObjects, server: { pos } as unknown as ServerClient }}>
        <ShiftDetailsDialog shiftId="shf_1" onClose={() => {}} />
      </PageObjectsProvider>
    </QueryClientProvider>,
  );
  return asked;
}

const rowsOf = (element: Element) =>
  [...element.querySelectorAll(".report-row")].map((row) => (row as HTMLElement).textContent?.replace(/[\u2068\u2069]/g, ""));

// The modal is never shown in jsdom: its contents are found among hidden ones.
describe("a shift's details", () => {
  beforeEach(() => {
    printed.reports = [];
  });

  it("shows the shift's report in full and reprints its paper layout", async () => {
    const asked = mount(async () => closedShift());
    const dialog = (await screen.findByText("Shift Details")).closest("dialog")!;
    await within(dialog).findAllByRole("heading", { name: "Closing Session", hidden: true });
    expect(asked).toEqual(["shf_1"]);
    // The screen layout: the rates and references stay on screen only.
    const onScreen = rowsOf(dialog.querySelector(".shift-report > .report-view")!);
    expect(onScreen).toContain("Rate at close89,500 LBP");
    expect(onScreen).toContain("Expected USD$130.00");
    expect(within(dialog).getByText("No drawer events")).toBeTruthy();
    expect(within(dialog).getByText("The printout gives the totals; the detail stays on screen.")).toBeTruthy();

    fireEvent.click(within(dialog).getByRole("button", { name: "Print shift report", hidden: true }));
    await waitFor(() => expect(printed.reports).toHaveLength(1));
    const paper = printed.reports[0]!;
    expect(paper.title).toBe("Closing Session");
    expect(paper.footerLines).toEqual(["Demo Market"]);
    const labels = paper.sections.flatMap((section) => section.rows.map((row) => ("label" in row ? row.label : row.type)));
    // Paper counts the dollar drops beside their label; the lira one is not among them.
    expect(labels).toContain("Cash drops (1)");
    expect(labels).not.toContain("Rate at close");
  });

  it.each([
    ["a refused right shows the shared permission notice", "FORBIDDEN", "You don't have permission for this action"],
    ["another failure says the report could not be loaded", "INTERNAL_SERVER_ERROR", "Could not load the shift report"],
  ])("%s, and the rest of the details stay", async (_what, code, sentence) => {
    mount(async () => {
      throw new ServerCallError("no report", { data: { code } });
    });
    const dialog = (await screen.findByText("Shift Details")).closest("dialog")!;
    expect((await within(dialog).findByRole("alert", { hidden: true })).textContent).toBe(sentence);
    expect(within(dialog).getByText("Cash Reconciliation")).toBeTruthy();
    expect(within(dialog).queryByRole("button", { name: "Print shift report", hidden: true })).toBeNull();
  });
});
