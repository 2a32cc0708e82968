import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { resetToastsForTests, useToasts } from "../../../platform/notify/toast-store";
import { usePrinterStore } from "../../../platform/printing/printer-store";
import { pageObjects, PageObjectsProvider, type PageObjects } from "../../../platform/session/page-objects";
import { installFakeShell, settle, type Answer, type FakeShell } from "../../../test/fake-shell";
import { PrinterStatus } from "./printer-status";

const READY = {
  reachable: true,
  online: true,
  paperPresent: true,
  severity: "ok",
  summaryKey: "ready",
  lastUpdated: "2026-12-15T10:00:00Z",
};
const LOW = { ...READY, paperNearEnd: true, severity: "warning", summaryKey: "paperLow" };
const GONE = { ...READY, reachable: false, online: false, severity: "error", summaryKey: "unreachable" };

const receipt = {
  id: "p1",
  name: "Front printer",
  connection: { type: "network", address: "10.0.0.9:9100" },
  paperWidth: null,
  copies: 2,
  language: null,
};
// The status watch and the test page take one copy on the receipt template's paper.
const CONFIG = { connectionType: "network", address: "10.0.0.9:9100", paperWidth: "58mm", baudRate: 115200, copies: 1 };

let shell: FakeShell;

async function show(answers: Record<string, Answer>) {
  shell = installFakeShell({ answers: { "plugin:event|listen": () => 1, ...answers } });
  const server = { pos: { receiptTemplate: { get: { query: async () => ({ paperWidth: "58mm" }) } } } };
  const objects: PageObjects = { ...pageObjects, server: server as unknown as PageObjects["server"] };
  const queries = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={queries}>
      <PageObjectsProvider objects={objects}>
        <PrinterStatus />
      </PageObjectsProvider>
    </QueryClientProvider>,
  );
  await act(() => settle(5));
}

const commands = (name: string) => shell.calls.filter((call) => call.cmd === name);
const indicator = () => screen.queryByRole("button", { name: /^Printer Status: / });
const toasts = () => useToasts.getState().toasts.map((toast) => [toast.type, toast.title, toast.description ?? null]);

beforeEach(() => {
  resetToastsForTests();
  usePrinterStore.setState({ assignments: { receipt } });
});
afterEach(() => {
  delete window.__TIVRA__;
  usePrinterStore.setState({ assignments: {} });
});

describe("the receipt printer on the top bar", () => {
  it.each<[string, Answer, number, string | null]>([
    ["nothing watched yet: asks the till to watch the receipt printer", async () => null, 1, null],
    ["a status already watched: shows it and starts nothing", async () => LOW, 0, "Printer Status: Paper Low"],
    ["a status that cannot be read: shows nothing and starts nothing", async () => Promise.reject("down"), 0, null],
  ])("%s", async (_, status, starts, shown) => {
    await show({ get_printer_status: status, start_status_monitor: () => null });
    await waitFor(() => expect(commands("start_status_monitor")).toHaveLength(starts));
    if (starts) expect(commands("start_status_monitor")[0]!.args).toEqual({ config: expect.objectContaining({ address: CONFIG.address }) });
    expect(indicator()?.getAttribute("aria-label") ?? null).toBe(shown);
    // Whatever came first, the till's next status shows.
    act(() => shell.emit("printer-status-changed", GONE));
    expect(indicator()?.getAttribute("aria-label")).toBe("Printer Status: Unreachable");
  });

  it("prints the test page on the template's paper and says how the printer answered", async () => {
    await show({ get_printer_status: async () => READY, test_print: async () => "noAnswer" });
    fireEvent.click(indicator()!);
    const panel = screen.getByRole("dialog", { name: "Printer Status" });
    expect(["Paper: Paper OK", "Cover: Closed", "Drawer: Closed"].map((line) => within(panel).queryByText(line) !== null)).toEqual([
      true,
      true,
      true,
    ]);
    fireEvent.click(within(panel).getByRole("button", { name: "Test Print" }));
    await waitFor(() => expect(toasts()[0]?.[1]).toBe("Test page sent, but the printer did not answer"));
    expect(commands("test_print")[0]!.args).toEqual({ printer: CONFIG });
  });

  it("offers Reconnect while the printer cannot be reached, and says so when that fails", async () => {
    await show({ get_printer_status: async () => GONE, start_status_monitor: async () => Promise.reject("No route to 10.0.0.9") });
    expect(indicator()!.textContent).toBe("Unreachable");
    fireEvent.click(indicator()!);
    fireEvent.click(within(screen.getByRole("dialog", { name: "Printer Status" })).getByRole("button", { name: "Reconnect" }));
    await waitFor(() => expect(toasts()).toContainEqual(["error", "Printer connection lost", "No route to 10.0.0.9"]));
    expect(commands("start_status_monitor")[0]!.args).toEqual({ config: CONFIG });
    // The bar keeps the last status.
    expect(indicator()?.getAttribute("aria-label")).toBe("Printer Status: Unreachable");
  });
});
