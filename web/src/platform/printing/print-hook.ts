// The till's print hook: the one way the page prints a receipt, a bill, a
// report, a kitchen ticket or a label on the till's printers, opens the cash
// drawer, or falls back to the web view's own print. Screens call it and
// never the print commands themselves, so every print shows the same notices
// and takes the same fallback.
import { useMemo } from "react";
import type { DocumentRef } from "../../../../contract/server";
import { create } from "zustand";
import { i18n } from "../i18n";
import { persistedState, safeLocalStorage } from "../../domain/lib/storage";
import { toast } from "../notify/toast-store";
import { businessCurrency } from "../format/currency-config";
import type { ServerClient } from "../server/client";
import { usePage } from "../session/page-objects";
import { callCommand } from "../shell/commands";
import { isDesktop } from "../shell/platform";
import { liraFeaturesOffered } from "../../../../contract/rules/currency";
import type { LineCurrency } from "../../domain/till-core/display";
import type { BillRecord, ReceiptRecord, ReceiptTemplate } from "../../domain/receipt/receipt-record";
import { templateForLineCurrency } from "../../domain/receipt/receipt-sections";
import { runPrintCommand } from "./print-command";
import type { Language } from "../../domain/lib/languages";
import {
  kickDrawer,
  printBillJob,
  printKitchenTicketJob,
  printLabelJob,
  printReceiptJob,
  printReportJob,
  type KitchenTicketFailure,
  type LabelOutcome,
  type PrintEnvironment,
} from "./print-jobs";
import type { KitchenTicketPayload, LabelPayload } from "../../domain/lib/print-records";
import { readPrinterSettings, usePrinterStore, type AssignedPrinter } from "./printer-store";
import { receiptLanguage, receiptTexts } from "./receipt-language";
import type { ReportRecord } from "./report-record";

export type { BillRecord, ReceiptRecord, ReceiptTemplate } from "../../domain/receipt/receipt-record";
export type { KitchenTicketFailure, LabelOutcome } from "./print-jobs";
export type { KitchenDealGroup, KitchenTicketItem, KitchenTicketPayload, LabelPayload } from "../../domain/lib/print-records";
export type { ReportRecord } from "./report-record";

export interface PrintReceiptOptions {
  /** The document, recorded as delivered once it printed. */
  documentReference?: DocumentRef;
  /** Kick the drawer after a sale's receipt (never on a reprint). */
  openDrawer?: boolean;
}

export interface PrintHook {
  /** Inside the till with a printer holding the receipt role. */
  isThermalAvailable: boolean;
  /** The printer assignments have been read. */
  isReceiptPrinterKnown: boolean;
  /** A receipt, bill or report print is running. */
  isPrinting: boolean;
  /** Answers whether it printed (on the thermal printer or through the web view). */
  printReceipt(
    receipt: ReceiptRecord,
    businessName: string | null,
    logoKey: string | null,
    template: ReceiptTemplate | null,
    options?: PrintReceiptOptions,
  ): Promise<boolean>;
  /** The bill's business name is the business details' name, else none. */
  printBill(
    bill: BillRecord,
    template: ReceiptTemplate | null,
    options?: { documentReference?: DocumentRef; businessName?: string | null },
  ): Promise<boolean>;
  printReport(report: ReportRecord): Promise<boolean>;
  /** The current page through the web view's print dialog. */
  printPage(): Promise<void>;
  /** Kicks the drawer through the receipt printer; its failure is ignored. */
  openCashDrawer(): Promise<void>;
  /** Inside the till with a printer holding the kitchen role. */
  isKitchenPrinterAvailable: boolean;
  /** The kitchen printer's own ticket language, or null. */
  kitchenPrinterLanguage: Language | null;
  /**
   * Answers whether the ticket printed on the kitchen printer. A failure goes
   * to `onFailure` when given, else the hook shows it.
   */
  printKitchenTicket(ticket: KitchenTicketPayload, onFailure?: (failure: KitchenTicketFailure) => void): Promise<boolean>;
  printLabel(label: LabelPayload): Promise<LabelOutcome>;
}

// One flag for every screen: a second print button is disabled while any print runs.
const usePrintingCount = create<{ running: number }>(() => ({ running: 0 }));

async function whilePrinting<T>(job: () => Promise<T>): Promise<T> {
  usePrintingCount.setState((state) => ({ running: state.running + 1 }));
  try {
    return await job();
  } finally {
    usePrintingCount.setState((state) => ({ running: state.running - 1 }));
  }
}

const LINE_CURRENCY_STORE_KEY = "pos:sale:till-line-currency";

function tillLineCurrency(): { offered: boolean; line: LineCurrency } {
  const line = persistedState(safeLocalStorage(), LINE_CURRENCY_STORE_KEY)?.line === "secondary" ? "secondary" : "primary";
  return { offered: liraFeaturesOffered(businessCurrency(), true), line };
}

/** A receipt's template as the paper lays it out on this till: with the item amounts of the till's line currency. */
export function receiptTemplateForTill(template: ReceiptTemplate | null): ReceiptTemplate | null {
  const { offered, line } = tillLineCurrency();
  return templateForLineCurrency(template, offered, line);
}

/** How long a print through the web view is waited for before the till goes on. */
export const PAGE_PRINT_LIMIT_MS = 60_000;

/**
 * The page through the web view's print: done when the web view says it
 * finished printing, or after the limit, so a print dialog nobody answers
 * never leaves the till busy.
 */
export async function printPage(): Promise<void> {
  if (!isDesktop()) {
    window.print();
    return;
  }
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<void>((resolve) => (timer = setTimeout(resolve, PAGE_PRINT_LIMIT_MS)));
  try {
    await Promise.race([callCommand("plugin:webview|print").then(() => undefined), limit]);
  } finally {
    clearTimeout(timer);
  }
}

const pageText = (key: string) => i18n.t(key, { ns: "pos" });

const tillPrinting: Omit<PrintEnvironment, "recordDelivery"> = {
  inTill: isDesktop,
  printers: readPrinterSettings,
  run: runPrintCommand,
  texts: receiptTexts,
  lineCurrency: tillLineCurrency,
  printPage,
  notifySuccess: () => toast.success(pageText("printer.printSuccess")),
  notifyFailure: (error) => toast.error(pageText("printer.printFailed"), error),
  notifyError: (key, error) => toast.error(pageText(key), error),
};

const tillPrintEnvironment = (server: ServerClient): PrintEnvironment => ({
  ...tillPrinting,
  recordDelivery: (documentReference) =>
    server.documents.recordDelivery.mutate({ ...documentReference, channel: "thermal_print", verification: "confirmed" }),
});

const ticketLanguage = (printer: AssignedPrinter | undefined): Language | null => receiptLanguage(printer?.language);

// For the till's own work outside a screen (an offline sale's kitchen ticket):
// the same prints as the hook's, read from the printer store when called.

export function isKitchenPrinterAvailable(): boolean {
  return isDesktop() && readPrinterSettings().assignments.kitchen !== undefined;
}

export function kitchenPrinterLanguage(): Language | null {
  return ticketLanguage(readPrinterSettings().assignments.kitchen);
}

export function printKitchenTicket(ticket: KitchenTicketPayload, onFailure?: (failure: KitchenTicketFailure) => void): Promise<boolean> {
  return printKitchenTicketJob(tillPrinting, ticket, onFailure);
}

/**
 * Kicks the drawer through the receipt printer; its failure is ignored. For
 * a screen that only opens the drawer: unlike the hook, it does not draw the
 * screen again each time a print starts or ends.
 */
export function openCashDrawer(): Promise<void> {
  return kickDrawer(tillPrinting);
}

/**
 * The kitchen printer as a screen that sends tickets needs it: unlike the
 * hook, it does not draw the screen again each time a receipt print starts
 * or ends.
 */
export function useKitchenPrinter(): Pick<PrintHook, "isKitchenPrinterAvailable" | "kitchenPrinterLanguage" | "printKitchenTicket"> {
  const kitchenPrinter = usePrinterStore((state) => state.assignments.kitchen);
  return useMemo(
    () => ({
      isKitchenPrinterAvailable: isDesktop() && kitchenPrinter !== undefined,
      kitchenPrinterLanguage: ticketLanguage(kitchenPrinter),
      printKitchenTicket,
    }),
    [kitchenPrinter],
  );
}

export function usePrintHook(): PrintHook {
  const receiptPrinter = usePrinterStore((state) => state.assignments.receipt);
  const kitchenPrinter = usePrinterStore((state) => state.assignments.kitchen);
  const known = usePrinterStore((state) => state.known);
  const isPrinting = usePrintingCount((state) => state.running > 0);
  const isThermalAvailable = isDesktop() && receiptPrinter !== undefined;
  const isKitchenPrinterAvailable = isDesktop() && kitchenPrinter !== undefined;
  const kitchenPrinterLanguage = ticketLanguage(kitchenPrinter);
  const { server } = usePage();
  const operations = useMemo(() => {
    const env = tillPrintEnvironment(server);
    return {
      printReceipt: (...args: Parameters<PrintHook["printReceipt"]>) => whilePrinting(() => printReceiptJob(env, ...args)),
      printBill: (
        bill: BillRecord,
        template: ReceiptTemplate | null,
        options: { documentReference?: DocumentRef; businessName?: string | null } = {},
      ) => whilePrinting(() => printBillJob(env, bill, options.businessName ?? null, template, options)),
      printReport: (report: ReportRecord) => whilePrinting(() => printReportJob(env, report)),
      printPage: () => printPage().catch(() => undefined),
      openCashDrawer,
      printKitchenTicket,
      printLabel: (label: LabelPayload) => printLabelJob(env, label),
    };
  }, [server]);
  return useMemo(
    () => ({
      isThermalAvailable,
      isReceiptPrinterKnown: known,
      isPrinting,
      isKitchenPrinterAvailable,
      kitchenPrinterLanguage,
      ...operations,
    }),
    [isThermalAvailable, known, isPrinting, isKitchenPrinterAvailable, kitchenPrinterLanguage, operations],
  );
}
