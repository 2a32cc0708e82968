import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, type Answer } from "../test/fake-shell";
import { BUILT_IN_FORMATTERS } from "../receipt/receipt-formatters";
import { BUILT_IN_LABELS } from "../receipt/receipt-labels";
import type { ReceiptRecord } from "../receipt/receipt-record";
import { NOT_IN_TILL, runPrintCommand } from "./print-command";
import { kickDrawer, printBillJob, printReceiptJob, printReportJob, type PrintEnvironment } from "./print-jobs";
import type { PrinterSettings } from "./printer-store";
import { isDesktop } from "../shell/platform";

const SALE: ReceiptRecord = {
  transactionNumber: "T-1001",
  date: "2026-12-16T08:00:00Z",
  items: [{ productName: "Coffee", quantity: 1, unitPriceUsd: 2.5, lineTotalUsd: 2.5 }],
  totalUsd: 2.5,
  paymentMethod: "cash",
};

const PRINTERS: PrinterSettings = {
  assignments: {
    receipt: {
      id: "p1",
      name: "Front",
      connection: { type: "network", address: "127.0.0.1:9100" },
      paperWidth: "58mm",
      copies: 2,
      language: null,
    },
  },
  openCashDrawerOnReceipt: true,
  isPrintStation: false,
};

const PARTWAY =
  "The printer stopped partway through this job (Network error: reset). Part of it may already be on paper: check it, and reprint only if it did not finish.";

function environment(printers: PrinterSettings = PRINTERS, change: Partial<PrintEnvironment> = {}) {
  return {
    inTill: isDesktop,
    printers: () => printers,
    run: runPrintCommand,
    texts: vi.fn(async () => ({ labels: BUILT_IN_LABELS, formatters: BUILT_IN_FORMATTERS, locale: "en" as const })),
    lineCurrency: () => ({ offered: false, line: "primary" as const }),
    printPage: vi.fn(async () => {}),
    notifySuccess: vi.fn(),
    notifyFailure: vi.fn(),
    recordDelivery: vi.fn(async () => ({})),
    ...change,
  };
}

const ok: Answer = () => null;
const refuse =
  (text: string): Answer =>
  () => {
    throw text;
  };
const commands = (shell: ReturnType<typeof installFakeShell>) => shell.calls.map((call) => call.cmd);
const DOCUMENT = { documentType: "pos_receipt" as never, documentId: "sale-1" };

afterEach(() => {
  delete window.__TIVRA__;
});

describe("printing a sale's receipt", () => {
  it("prints on the receipt printer with its copies, records the delivery and kicks the drawer", async () => {
    const shell = installFakeShell({ answers: { print_receipt: ok, open_cash_drawer: ok } });
    const env = environment();
    expect(await printReceiptJob(env, SALE, "Corner Shop", null, null, { documentReference: DOCUMENT, openDrawer: true })).toBe(true);
    expect(commands(shell)).toEqual(["print_receipt", "open_cash_drawer"]);
    const [receipt, drawer] = shell.calls;
    expect(receipt!.args).toMatchObject({
      receipt: { transactionNumber: "T-1001", total: "2.50" },
      template: { businessName: "Corner Shop", paperWidth: "80mm" },
      printer: { connectionType: "network", address: "127.0.0.1:9100", copies: 2, paperWidth: "58mm", baudRate: 115200 },
      locale: "en",
    });
    expect(drawer!.args).toEqual({ printer: expect.objectContaining({ paperWidth: "80mm", copies: 1 }) });
    expect(env.notifySuccess).toHaveBeenCalledOnce();
    expect(env.recordDelivery).toHaveBeenCalledWith(DOCUMENT);
    expect(env.printPage).not.toHaveBeenCalled();
  });

  it.each([
    ["a reprint", { openDrawer: false }, PRINTERS],
    ["the drawer setting off", { openDrawer: true }, { ...PRINTERS, openCashDrawerOnReceipt: false }],
  ])("leaves the drawer shut on %s", async (_, options, printers) => {
    const shell = installFakeShell({ answers: { print_receipt: ok, open_cash_drawer: ok } });
    expect(await printReceiptJob(environment(printers), SALE, null, null, null, options)).toBe(true);
    expect(commands(shell)).toEqual(["print_receipt"]);
  });

  it("shows the printer's reason and prints the page instead when the printer is out of paper", async () => {
    const shell = installFakeShell({ answers: { print_receipt: refuse("Printer not found: paper out") } });
    const env = environment();
    expect(await printReceiptJob(env, SALE, null, null, null, { documentReference: DOCUMENT, openDrawer: true })).toBe(true);
    expect(env.notifyFailure).toHaveBeenCalledWith("Printer not found: paper out");
    expect(env.printPage).toHaveBeenCalledOnce();
    expect(env.recordDelivery).not.toHaveBeenCalled();
    expect(commands(shell)).toEqual(["print_receipt"]);
  });

  it("never prints a job that stopped partway a second way", async () => {
    installFakeShell({ answers: { print_receipt: refuse(PARTWAY) } });
    const env = environment();
    expect(await printReceiptJob(env, SALE, null, null, null, { openDrawer: true })).toBe(false);
    expect(env.notifyFailure).toHaveBeenCalledWith(PARTWAY);
    expect(env.printPage).not.toHaveBeenCalled();
  });

  it.each([
    ["outside the till", false, PRINTERS],
    ["with no receipt printer", true, { ...PRINTERS, assignments: {} }],
  ])("prints the page %s without calling the till or showing an error", async (_, inShell, printers) => {
    const shell = inShell ? installFakeShell({ answers: { print_receipt: ok } }) : null;
    const env = environment(printers);
    expect(await printReceiptJob(env, SALE, null, null, null, { openDrawer: true })).toBe(true);
    expect(shell?.calls ?? []).toEqual([]);
    expect(env.printPage).toHaveBeenCalledOnce();
    expect(env.notifyFailure).not.toHaveBeenCalled();
  });

  it("treats a record it cannot build as a failed print and prints the page", async () => {
    const shell = installFakeShell({ answers: { print_receipt: ok } });
    const env = environment(PRINTERS, { texts: async () => Promise.reject(new Error("dictionary missing")) });
    expect(await printReceiptJob(env, SALE, null, null, null)).toBe(true);
    expect(env.notifyFailure).toHaveBeenCalledWith("dictionary missing");
    expect(env.printPage).toHaveBeenCalledOnce();
    expect(shell.calls).toEqual([]);
  });

  it("keeps the sale printed when the delivery record or the drawer fails", async () => {
    installFakeShell({ answers: { print_receipt: ok, open_cash_drawer: refuse("Printer busy") } });
    const env = environment(PRINTERS, { recordDelivery: vi.fn(async () => Promise.reject(new Error("offline"))) });
    expect(await printReceiptJob(env, SALE, null, null, null, { documentReference: DOCUMENT, openDrawer: true })).toBe(true);
    expect(env.notifyFailure).not.toHaveBeenCalled();
  });
});

describe("printing an open order's bill", () => {
  const ORDER = { items: [{ productName: "Tea", quantity: 2, unitPriceUsd: 1.5 }], subtotalUsd: 3, totalUsd: 3, tableName: "Table 4" };

  it("prints one copy without a logo and never opens the drawer", async () => {
    const shell = installFakeShell({ answers: { print_receipt: ok, open_cash_drawer: ok } });
    expect(await printBillJob(environment(), ORDER, "Corner Shop", { showLogo: true }, {})).toBe(true);
    expect(commands(shell)).toEqual(["print_receipt"]);
    expect(shell.calls[0]!.args).toMatchObject({
      receipt: { transactionNumber: "", payments: [], headerLines: ["Table 4"] },
      template: { businessName: "Corner Shop", logoUrl: null },
      printer: { copies: 1 },
    });
  });
});

describe("printing a report", () => {
  const REPORT = { title: "Shift report", date: "16 Dec 2026", sections: [{ title: "Cash", rows: [{ type: "separator" as const }] }] };

  it("prefers the report printer with its copies and sends the date as the header line", async () => {
    const shell = installFakeShell({ answers: { print_report: ok } });
    const printers = {
      ...PRINTERS,
      assignments: {
        ...PRINTERS.assignments,
        report: { ...PRINTERS.assignments.receipt!, id: "p2", connection: { type: "usb", address: "usb-1" }, copies: 3 },
      },
    };
    const env = environment(printers);
    expect(await printReportJob(env, REPORT)).toBe(true);
    expect(shell.calls[0]!.args).toEqual({
      report: { title: "Shift report", headerLines: ["16 Dec 2026"], sections: REPORT.sections, footerLines: [] },
      printer: expect.objectContaining({ connectionType: "usb", address: "usb-1", copies: 3 }),
    });
    expect(env.notifySuccess).toHaveBeenCalledOnce();
  });

  it("falls back to the receipt printer, and to the page after an ordinary failure", async () => {
    const shell = installFakeShell({ answers: { print_report: refuse("Connection failed: refused") } });
    const env = environment();
    expect(await printReportJob(env, REPORT)).toBe(true);
    expect(shell.calls[0]!.args.printer).toMatchObject({ address: "127.0.0.1:9100", copies: 2 });
    expect(env.notifyFailure).toHaveBeenCalledWith("Connection failed: refused");
    expect(env.printPage).toHaveBeenCalledOnce();
  });
});

describe("the command wrapper and the drawer", () => {
  it("answers a refusal outside the till and the rejection's words inside it", async () => {
    expect(await runPrintCommand("open_cash_drawer", { printer: {} })).toEqual({ success: false, error: NOT_IN_TILL });
    installFakeShell({ answers: { open_cash_drawer: () => Promise.reject(new Error("USB error: gone")) } });
    expect(await runPrintCommand("open_cash_drawer", { printer: {} })).toEqual({ success: false, error: "USB error: gone" });
  });

  it("opens the drawer only through a receipt printer", async () => {
    const shell = installFakeShell({ answers: { open_cash_drawer: ok } });
    await kickDrawer(environment({ ...PRINTERS, assignments: {} }));
    expect(shell.calls).toEqual([]);
    await kickDrawer(environment());
    expect(shell.calls[0]!.args.printer).toEqual({
      connectionType: "network",
      address: "127.0.0.1:9100",
      paperWidth: "80mm",
      baudRate: 115200,
      copies: 1,
    });
  });
});
