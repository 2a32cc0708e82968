import { afterEach, describe, expect, it, vi } from "vitest";
import { commandFailure, installFakeShell, type Answer } from "../../test/fake-shell";
import { BUILT_IN_FORMATTERS } from "../../domain/receipt/receipt-formatters";
import { BUILT_IN_LABELS } from "../../domain/receipt/receipt-labels";
import type { ReceiptRecord } from "../../domain/receipt/receipt-record";
import { NOT_IN_TILL, PRINT_CANCELLED, runPrintCommand } from "./print-command";
import { isKitchenPrinterAvailable, kitchenPrinterLanguage, PAGE_PRINT_LIMIT_MS, printPage } from "./print-hook";
import {
  KITCHEN_TICKET_FAILED,
  KITCHEN_TICKET_STOPPED_PARTWAY,
  kickDrawer,
  LABEL_FAILED,
  printBillJob,
  printKitchenTicketJob,
  printLabelJob,
  printReceiptJob,
  printReportJob,
  type PrintEnvironment,
} from "./print-jobs";
import { PRINTER_STORE_KEY, type AssignedPrinter, type PrinterSettings } from "./printer-store";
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
    notifyError: vi.fn(),
    recordDelivery: vi.fn(async () => ({})),
    ...change,
  };
}

const ok: Answer = () => null;
/** The till's refusal: its words, and the kind the page tells it by. */
const refuse =
  (text: string, code = "printer.connectionFailed"): Answer =>
  () => {
    throw commandFailure(code, text);
  };
const commands = (shell: ReturnType<typeof installFakeShell>) => shell.calls.map((call) => call.cmd);
const DOCUMENT = { documentType: "pos_receipt" as never, documentId: "sale-1" };

afterEach(() => {
  delete window.__TIVRA__;
  localStorage.clear();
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
    installFakeShell({ answers: { print_receipt: refuse(PARTWAY, "printer.stoppedPartway") } });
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

  it("prints a report's own header lines beneath its date", async () => {
    const shell = installFakeShell({ answers: { print_report: ok } });
    expect(await printReportJob(environment(), { ...REPORT, headerLines: ["Main branch", "Register 2"] })).toBe(true);
    expect(shell.calls[0]!.args.report).toMatchObject({ headerLines: ["16 Dec 2026", "Main branch", "Register 2"] });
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

describe("telling a job that stopped partway by its kind", () => {
  // The till's words may change and other failures may quote them: only the kind counts.
  it.each([
    ["the kind with other words", "Die Druckerei hat mittendrin aufgehört", "printer.stoppedPartway", true],
    ["the kind with the usual words", PARTWAY, "printer.stoppedPartway", true],
    ["the words with another kind", PARTWAY, "printer.connectionFailed", false],
    ["the words with no kind at all", PARTWAY, null, false],
  ])("%s", async (_, words, code, partway) => {
    installFakeShell({ answers: { print_receipt: code ? refuse(words, code) : () => Promise.reject(words) } });
    const env = environment();
    expect(await printReceiptJob(env, SALE, null, null, null)).toBe(!partway);
    expect(env.notifyFailure).toHaveBeenCalledWith(words);
    expect(env.printPage).toHaveBeenCalledTimes(partway ? 0 : 1);
  });

  it("hands the till's kind on with its words, and no kind for a rejection that carries none", async () => {
    installFakeShell({ answers: { print_label: refuse("Printer busy", "printer.busy") } });
    expect(await runPrintCommand("print_label", { label: {}, printer: {} })).toEqual({
      success: false,
      error: "Printer busy",
      code: "printer.busy",
    });
    installFakeShell({ answers: { print_label: () => Promise.reject("the connection to the till was closed") } });
    expect(await runPrintCommand("print_label", { label: {}, printer: {} })).toEqual({
      success: false,
      error: "the connection to the till was closed",
    });
  });
});

describe("the command wrapper and the drawer", () => {
  it("answers a refusal outside the till and the rejection's words inside it", async () => {
    expect(await runPrintCommand("open_cash_drawer", { printer: {} })).toEqual({ success: false, error: NOT_IN_TILL });
    installFakeShell({ answers: { open_cash_drawer: () => Promise.reject(new Error("USB error: gone")) } });
    expect(await runPrintCommand("open_cash_drawer", { printer: {} })).toEqual({ success: false, error: "USB error: gone" });
  });

  it("answers a print whose dialog was cancelled as not printed, and one that printed as printed", async () => {
    const args = { args: { html: "<p>x</p>", copies: 1, printerName: null, showDialog: true } };
    installFakeShell({ answers: { print_document_html: async () => ({ outcome: "cancelled" }) } });
    expect(await runPrintCommand("print_document_html", args)).toEqual({ success: false, error: PRINT_CANCELLED });
    installFakeShell({ answers: { print_document_html: async () => ({ outcome: "printed" }) } });
    expect(await runPrintCommand("print_document_html", args)).toEqual({ success: true });
  });

  it("waits for the web view's print until it says it finished, and a minute at most", async () => {
    const finishes: (() => void)[] = [];
    installFakeShell({ answers: { "plugin:webview|print": () => new Promise<void>((resolve) => finishes.push(resolve)) } });
    const watched = (print: Promise<void>) => {
      const state = { done: false };
      void print.then(() => (state.done = true));
      return state;
    };
    vi.useFakeTimers();
    try {
      const answered = watched(printPage());
      await vi.advanceTimersByTimeAsync(1000);
      expect(answered.done).toBe(false);
      finishes[0]!();
      await vi.advanceTimersByTimeAsync(0);
      expect(answered.done).toBe(true);
      const unanswered = watched(printPage());
      await vi.advanceTimersByTimeAsync(PAGE_PRINT_LIMIT_MS - 1);
      expect(unanswered.done).toBe(false);
      await vi.advanceTimersByTimeAsync(1);
      expect(unanswered.done).toBe(true);
    } finally {
      vi.useRealTimers();
    }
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

const printerOf = (role: string, connection: AssignedPrinter["connection"], more: Partial<AssignedPrinter> = {}): AssignedPrinter => ({
  id: role,
  name: role,
  connection,
  paperWidth: null,
  copies: null,
  language: null,
  ...more,
});

const withPrinter = (role: "kitchen" | "label", printer: AssignedPrinter): PrinterSettings => ({
  ...PRINTERS,
  assignments: { ...PRINTERS.assignments, [role]: printer },
});

describe("printing a kitchen ticket", () => {
  const TICKET = {
    orderReference: "Table 4",
    firedAt: "08:30",
    items: [{ name: "Shawarma", quantity: 2, modifiers: ["No garlic"], dealGroups: [{ category: "Sides", lines: ["Fries"] }] }],
  };
  const HOT_LINE = printerOf("kitchen", { type: "serial", address: "/dev/ttyS0", baudRate: 9600 }, { paperWidth: "58mm", copies: 2 });

  it("prints on the kitchen printer with its paper, line speed and copies, and on 80mm once by default", async () => {
    const shell = installFakeShell({ answers: { print_kitchen_ticket: ok } });
    const env = environment(withPrinter("kitchen", HOT_LINE));
    expect(await printKitchenTicketJob(env, TICKET)).toBe(true);
    expect(shell.calls).toEqual([
      {
        cmd: "print_kitchen_ticket",
        args: {
          ticket: TICKET,
          printer: { connectionType: "serial", address: "/dev/ttyS0", paperWidth: "58mm", baudRate: 9600, copies: 2 },
        },
      },
    ]);
    await printKitchenTicketJob(environment(withPrinter("kitchen", printerOf("kitchen", { type: "network", address: "k:9100" }))), TICKET);
    expect(shell.calls[1]!.args.printer).toMatchObject({ paperWidth: "80mm", copies: 1, baudRate: 115200 });
    expect(env.notifyError).not.toHaveBeenCalled();
  });

  it.each([
    ["outside the till", false, withPrinter("kitchen", HOT_LINE)],
    ["with only a receipt printer", true, PRINTERS],
  ])("prints nothing %s and answers false", async (_, inShell, printers) => {
    const shell = inShell ? installFakeShell({ answers: { print_kitchen_ticket: ok, print_receipt: ok } }) : null;
    const env = environment(printers);
    expect(await printKitchenTicketJob(env, TICKET)).toBe(false);
    expect(shell?.calls ?? []).toEqual([]);
    expect(env.notifyError).not.toHaveBeenCalled();
    expect(env.printPage).not.toHaveBeenCalled();
  });

  it.each([
    ["an ordinary failure", "Connection failed: refused", "printer.connectionFailed", KITCHEN_TICKET_FAILED, false],
    ["a job that stopped partway", PARTWAY, "printer.stoppedPartway", KITCHEN_TICKET_STOPPED_PARTWAY, true],
  ])("shows %s with the printer's words, or hands it to the caller instead", async (_, error, code, key, stoppedMidJob) => {
    installFakeShell({ answers: { print_kitchen_ticket: refuse(error, code) } });
    const shown = environment(withPrinter("kitchen", HOT_LINE));
    expect(await printKitchenTicketJob(shown, TICKET)).toBe(false);
    expect(shown.notifyError).toHaveBeenCalledWith(key, error);
    expect(shown.printPage).not.toHaveBeenCalled();

    const handled = environment(withPrinter("kitchen", HOT_LINE));
    const onFailure = vi.fn();
    expect(await printKitchenTicketJob(handled, TICKET, onFailure)).toBe(false);
    expect(onFailure).toHaveBeenCalledWith({ stoppedMidJob, error });
    expect(handled.notifyError).not.toHaveBeenCalled();
  });
});

describe("printing a label", () => {
  const LABEL = { name: "Za'atar <250 g>", code: "6221234567890", price: "$4.50" };
  const RASTER = printerOf("label", { type: "usb", address: "usb:0x0416:0x5011" }, { copies: 3 });
  const QUEUE = printerOf("label", { type: "system", address: "Shelf labels" }, { copies: 2 });

  it("sends the label to a thermal label printer with its copies", async () => {
    const shell = installFakeShell({ answers: { print_label: ok } });
    expect(await printLabelJob(environment(withPrinter("label", RASTER)), LABEL)).toBe("printed");
    expect(shell.calls).toEqual([
      {
        cmd: "print_label",
        args: {
          label: LABEL,
          printer: { connectionType: "usb", address: "usb:0x0416:0x5011", paperWidth: "80mm", baudRate: 115200, copies: 3 },
        },
      },
    ]);
  });

  it("prints an HTML label on a printer of the system's queue, by its name, with its copies and no dialog", async () => {
    const shell = installFakeShell({ answers: { print_document_html: ok } });
    expect(await printLabelJob(environment(withPrinter("label", QUEUE)), { ...LABEL, price: "  ", name: "زعتر <b>" })).toBe("printed");
    const { args } = shell.calls[0]!.args as { args: { html: string; copies: number; printerName: string; showDialog: boolean } };
    expect(shell.calls.map((call) => call.cmd)).toEqual(["print_document_html"]);
    expect(args).toMatchObject({ copies: 2, printerName: "Shelf labels", showDialog: false });
    expect(args.html).toContain('<div class="name" dir="auto">زعتر &lt;b&gt;</div>');
    expect(args.html).toContain('<div class="code" dir="auto">6221234567890</div>');
    expect(args.html).not.toContain('class="price"');
    expect(args.html).not.toContain("<b>");
  });

  it.each([
    ["the thermal printer", RASTER, "print_label"],
    ["the system's queue", QUEUE, "print_document_html"],
  ])("shows the failure of %s and answers failed", async (_, printer, command) => {
    installFakeShell({ answers: { [command]: refuse("Printer not found: gone") } });
    const env = environment(withPrinter("label", printer));
    expect(await printLabelJob(env, LABEL)).toBe("failed");
    expect(env.notifyError).toHaveBeenCalledWith(LABEL_FAILED, "Printer not found: gone");
  });

  it("answers no-printer outside the till or without a label printer", async () => {
    expect(await printLabelJob(environment(withPrinter("label", RASTER)), LABEL)).toBe("no-printer");
    const shell = installFakeShell({ answers: { print_label: ok } });
    expect(await printLabelJob(environment(PRINTERS), LABEL)).toBe("no-printer");
    expect(shell.calls).toEqual([]);
  });
});

describe("the kitchen printer as the screens see it", () => {
  const store = (kitchen: unknown) =>
    localStorage.setItem(PRINTER_STORE_KEY, JSON.stringify({ state: { assignments: { kitchen } }, version: 0 }));
  const KITCHEN = { id: "k", name: "Hot line", connection: { type: "network", address: "k:9100" } };

  it.each([
    ["ar", "ar"],
    ["fr-LB", "fr"],
    ["de", null],
    [undefined, null],
  ])("reads the ticket language %s as %s", (language, expected) => {
    installFakeShell();
    store({ ...KITCHEN, language });
    expect(isKitchenPrinterAvailable()).toBe(true);
    expect(kitchenPrinterLanguage()).toBe(expected);
  });

  it("has no kitchen printer outside the till or when none is assigned", () => {
    store(KITCHEN);
    expect(isKitchenPrinterAvailable()).toBe(false);
    installFakeShell();
    localStorage.clear();
    expect(isKitchenPrinterAvailable()).toBe(false);
    expect(kitchenPrinterLanguage()).toBeNull();
  });
});
