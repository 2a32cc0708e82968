import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { resetToastsForTests, useToasts } from "../../../platform/notify/toast-store";
import { PRINTER_STORE_KEY, usePrinterStore } from "../../../platform/printing/printer-store";
import { pageObjects, PageObjectsProvider, type PageObjects } from "../../../platform/session/page-objects";
import { useSessionStore } from "../../../platform/session/session-store";
import { commandFailure, installFakeShell, settle, type Answer, type FakeShell } from "../../../test/fake-shell";
import { DevicePage } from "./device-page";

const VIRTUAL = { id: "network:127.0.0.1:9100", name: "Network Printer (127.0.0.1:9100)", connectionType: "network", isVirtual: false };
const BLE = { id: "00:11:22:AA:BB:01", name: "SPP-R310", rssi: -58, serviceUuids: [], matchedProfile: "Bixolon SPP-R310" };
const QUEUE = { id: "system:Back office", name: "Back office", connectionType: "system", isVirtual: false };

let shell: FakeShell | null;

const finding: Record<string, Answer> = {
  discover_printers: async () => [VIRTUAL],
  discover_ble_printers: async () => [BLE],
  discover_system_printers: async () => [QUEUE],
  get_ble_connection_status: async () => false,
  test_print: async () => "answered",
  connect_ble_printer: async () => null,
  disconnect_ble_printer: async () => null,
};

const TERMINAL = { terminalId: "term_1", businessId: "biz", businessName: "Demo Market", registerId: "reg_front" };

async function show(
  { answers, permissions = ["admin.settings.update_store"], desktop = true, till = false } = {} as {
    answers?: Record<string, Answer>;
    permissions?: string[];
    desktop?: boolean;
    till?: boolean;
  },
) {
  shell = desktop ? installFakeShell({ answers: { ...finding, ...answers } }) : null;
  useSessionStore.setState({ user: { id: "u1", permissions } as never, sessionType: till ? "terminal" : "web" });
  const server = {
    pos: {
      receiptTemplate: { get: { query: async () => ({ paperWidth: "58mm" }) } },
      register: { list: { query: async () => [{ id: "reg_front", name: "Front Till", status: "active", locationName: "Main Store" }] } },
    },
  };
  const terminal = { ...pageObjects.terminal, use: () => ({ terminal: TERMINAL, hydrated: true, unreadable: false, error: null }) };
  const objects = { ...pageObjects, server, terminal } as unknown as PageObjects;
  render(
    <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
      <PageObjectsProvider objects={objects}>
        <DevicePage />
      </PageObjectsProvider>
    </QueryClientProvider>,
  );
  await act(() => settle(5));
}

const calls = (name: string) => shell!.calls.filter((call) => call.cmd === name).map((call) => call.args);
const toasts = () => useToasts.getState().toasts.map((toast) => [toast.type, toast.title, toast.description ?? null]);
const roleRow = (role: string) => document.querySelector<HTMLElement>(`li[data-role="${role}"]`)!;
const stored = () =>
  JSON.parse(localStorage.getItem(PRINTER_STORE_KEY) ?? "null") as { state: { assignments: Record<string, { connection: unknown }> } };

async function search() {
  fireEvent.click(screen.getByRole("button", { name: "Search for printers" }));
  await act(() => settle(5));
}

beforeEach(() => {
  resetToastsForTests();
  localStorage.clear();
  usePrinterStore.getState().reload();
});
afterEach(() => {
  delete window.__TIVRA__;
  localStorage.clear();
  usePrinterStore.getState().reload();
});

describe("the printers of this device", () => {
  it("finds the printers, takes one for the receipt role where the till's printing reads it, and prints its test page", async () => {
    await show();
    await search();
    const found = screen.getByRole("list", { name: "Printers found" });
    expect(
      within(found)
        .getAllByRole("listitem")
        .map((item) => item.querySelector(".device-row-title")!.textContent),
    ).toEqual(["Network Printer (127.0.0.1:9100)", "SPP-R310", "Back office"]);
    fireEvent.change(within(found).getByRole("combobox", { name: "Use Network Printer (127.0.0.1:9100) for" }), {
      target: { value: "receipt" },
    });
    expect(stored().state.assignments.receipt?.connection).toEqual({ type: "network", address: "127.0.0.1:9100" });
    expect(usePrinterStore.getState().assignments.receipt?.name).toBe("Network Printer (127.0.0.1:9100)");
    expect(within(roleRow("receipt")).getByText("127.0.0.1:9100")).toBeTruthy();
    fireEvent.change(within(found).getByRole("combobox", { name: "Use Network Printer (127.0.0.1:9100) for" }), {
      target: { value: "report" },
    });
    expect(within(found).getByText("Used for: Receipt and Report")).toBeTruthy();

    fireEvent.click(within(roleRow("receipt")).getByRole("button", { name: "Test Print: Receipt" }));
    await waitFor(() => expect(toasts()).toContainEqual(["success", "The printer answered and the test page was sent", null]));
    expect(calls("test_print")).toEqual([
      { printer: { connectionType: "network", address: "127.0.0.1:9100", paperWidth: "58mm", baudRate: 115200, copies: 1 } },
    ]);

    fireEvent.click(within(roleRow("receipt")).getByRole("button", { name: "Remove the Receipt printer" }));
    expect(Object.keys(stored().state.assignments)).toEqual(["report"]);
    expect(within(roleRow("receipt")).getByText("No printer")).toBeTruthy();
  });

  it.each<[string, Answer, [string, string, string | null]]>([
    [
      "no answer",
      async () => "noAnswer",
      [
        "warning",
        "Test page sent, but the printer did not answer",
        "Check that it is switched on, that the cable is in the port you chose, and that the line speed matches the printer's self-test page.",
      ],
    ],
    ["a print queue", async () => "cannotAnswer", ["success", "Test page sent to the print queue", null]],
    [
      "a failure",
      () => Promise.reject(commandFailure("connection", "Connection refused")),
      ["error", "Test print failed", "Connection refused"],
    ],
  ])("the test page with %s", async (_, answer, told) => {
    localStorage.setItem(
      PRINTER_STORE_KEY,
      JSON.stringify({
        state: { assignments: { kitchen: { id: "k", name: "Kitchen", connection: { type: "system", address: "Kitchen" } } } },
      }),
    );
    usePrinterStore.getState().reload();
    await show({ answers: { test_print: answer } });
    fireEvent.click(within(roleRow("kitchen")).getByRole("button", { name: "Test Print: Kitchen" }));
    await waitFor(() => expect(toasts()).toEqual([told]));
  });

  it("says so when the role has no printer, and asks the till nothing", async () => {
    await show();
    fireEvent.click(within(roleRow("receipt")).getByRole("button", { name: "Test Print: Receipt" }));
    await waitFor(() => expect(toasts()).toEqual([["warning", "No receipt printer configured", null]]));
    expect(calls("test_print")).toEqual([]);
  });

  it("shows the failure of a search only when no command found anything", async () => {
    await show({
      answers: {
        discover_printers: async () => [],
        discover_ble_printers: () => Promise.reject(commandFailure("connection", "No BLE adapter found")),
        discover_system_printers: async () => [],
      },
    });
    await search();
    expect(screen.getByRole("status").textContent).toContain("The search failed: No BLE adapter found");
  });

  it("keeps the serial-port switch on the device and sends it with the search", async () => {
    await show();
    fireEvent.click(screen.getByRole("checkbox", { name: "List every serial port, not only USB and Bluetooth ones" }));
    await search();
    expect(calls("discover_printers")).toEqual([{ includeAllSerial: true }]);
    expect(localStorage.getItem("pos:printers:includeAllSerial")).toBe("1");
  });

  it("links a Bluetooth LE printer with its id and name, then lets it go", async () => {
    await show();
    await search();
    const row = document.querySelector<HTMLElement>('li[data-kind="bluetoothLe"]')!;
    fireEvent.click(within(row).getByRole("button", { name: "Connect" }));
    await act(() => settle(3));
    expect(calls("connect_ble_printer")).toEqual([{ deviceId: "00:11:22:AA:BB:01", deviceName: "SPP-R310" }]);
    fireEvent.click(within(row).getByRole("button", { name: "Disconnect" }));
    await act(() => settle(3));
    expect(calls("disconnect_ble_printer")).toHaveLength(1);
    expect(within(row).getByRole("button", { name: "Connect" })).toBeTruthy();
  });

  it("without the store settings permission, finds and tests but changes nothing", async () => {
    await show({ permissions: [] });
    expect(screen.getByText("Changing the printers needs the store settings permission.")).toBeTruthy();
    await search();
    expect(screen.queryAllByRole("combobox")).toEqual([]);
    expect(screen.getByRole("checkbox", { name: "Open the cash drawer after a receipt prints" })).toHaveProperty("disabled", true);
  });

  it("outside the till, says direct printing needs the desktop app and offers no search", async () => {
    await show({ desktop: false });
    expect(screen.getByText("Direct printing requires the Tivra desktop app")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Search for printers" })).toBeNull();
    fireEvent.click(within(roleRow("receipt")).getByRole("button", { name: "Test Print: Receipt" }));
    await waitFor(() => expect(toasts()).toEqual([["warning", "Direct printing requires the Tivra desktop app", null]]));
  });

  it("in a till session, shows the register and the paired terminal, and keeps the print-station switch with the printers", async () => {
    await show({ till: true });
    const till = screen.getByRole("region", { name: "This till" });
    await waitFor(() => expect(within(till).getByText("Front Till · Main Store")).toBeTruthy());
    expect(within(till).getByText(/Paired to Demo Market/)).toBeTruthy();
    fireEvent.click(within(till).getByRole("checkbox", { name: /Print station/ }));
    expect(stored().state).toMatchObject({ isPrintStation: true });
    expect(usePrinterStore.getState().isPrintStation).toBe(true);
  });

  it("on the web, shows no till rows", async () => {
    await show();
    expect(screen.queryByRole("region", { name: "This till" })).toBeNull();
  });
});
