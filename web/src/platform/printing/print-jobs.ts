// What the print hook does, apart from React: print a sale's receipt or an
// open order's bill on the receipt printer, a report on the report printer,
// a kitchen ticket on the kitchen printer and a label on the label printer,
// kick the drawer; show the notice of each outcome and fall back to the web
// view's print where the thermal printer cannot be used. A job that stopped
// partway is never printed a second way: part of it may be on paper already.
import type { DocumentRef } from "../../../../contract/server";
import { mediaBaseUrl } from "../config/build";
import { buildBillPayload, buildReceiptPayload, buildTemplateConfig } from "../../domain/receipt/receipt-builder";
import type { BillRecord, ReceiptPayload, ReceiptRecord, ReceiptTemplate } from "../../domain/receipt/receipt-record";
import { templateForLineCurrency } from "../../domain/receipt/receipt-sections";
import type { LineCurrency } from "../../domain/till-core/display";
import { labelHtml } from "./label-html";
import { runPrintCommand, stoppedPartway, type PrintFailureCode } from "./print-command";
import type { KitchenTicketPayload, LabelPayload } from "../../domain/lib/print-records";
import { printerConfigFor, receiptPrinterConfig, type PrinterConfig, type PrinterSettings } from "./printer-store";
import type { ReceiptTexts } from "./receipt-language";
import type { ReportRecord } from "./report-record";

/** What the jobs need from the page and the till; the hook gives the real ones, tests their own. */
export interface PrintEnvironment {
  inTill(): boolean;
  printers(): PrinterSettings;
  run: typeof runPrintCommand;
  texts(language: string | null | undefined, businessName: string): Promise<ReceiptTexts>;
  lineCurrency(): { offered: boolean; line: LineCurrency };
  printPage(): Promise<void>;
  notifySuccess(): void;
  notifyFailure(error: string): void;
  /** An error notice: the text under a "pos" key, with the printer's words. */
  notifyError(key: PrintErrorKey, error: string): void;
  recordDelivery(documentReference: DocumentRef): Promise<unknown>;
}

export const KITCHEN_TICKET_FAILED = "printer.kitchenTicketFailed";
export const KITCHEN_TICKET_STOPPED_PARTWAY = "printer.kitchenTicketStoppedPartway";
export const LABEL_FAILED = "printer.labelFailed";
export type PrintErrorKey = typeof KITCHEN_TICKET_FAILED | typeof KITCHEN_TICKET_STOPPED_PARTWAY | typeof LABEL_FAILED;

export interface ReceiptJobOptions {
  documentReference?: DocumentRef;
  openDrawer?: boolean;
}

/** The drawer through the receipt printer, at the receipt's paper and one copy; its failure changes nothing. */
export async function kickDrawer(env: Pick<PrintEnvironment, "inTill" | "printers" | "run">): Promise<void> {
  const printer = env.printers().assignments.receipt;
  if (!env.inTill() || !printer) return;
  await env.run("open_cash_drawer", { printer: { ...printerConfigFor(printer), paperWidth: "80mm" } });
}

function adjusted(env: PrintEnvironment, template: ReceiptTemplate | null): ReceiptTemplate | null {
  const { offered, line } = env.lineCurrency();
  return templateForLineCurrency(template, offered, line);
}

/** Sends one `print_receipt` and answers whether the paper came out, with the notices and the fallback. */
async function afterFailure(env: PrintEnvironment, error: string, code: PrintFailureCode): Promise<boolean> {
  env.notifyFailure(error);
  return stoppedPartway(code) ? false : printPageInstead(env);
}

const asRecord = (value: object) => value as unknown as Record<string, unknown>;

/** The page through the web view's print instead; answers whether it went to print. */
async function printPageInstead(env: PrintEnvironment): Promise<boolean> {
  try {
    await env.printPage();
    return true;
  } catch {
    return false;
  }
}

interface ReceiptPrint {
  language: string | null | undefined;
  businessName: string;
  logoKey: string | null;
  template: ReceiptTemplate | null;
  withCopies: boolean;
  documentReference?: DocumentRef;
  build(texts: ReceiptTexts, template: ReceiptTemplate | null): ReceiptPayload;
}

/** One `print_receipt` with its notices and fallback; answers whether it printed, on paper or through the web view. */
async function printOnReceiptPrinter(env: PrintEnvironment, job: ReceiptPrint): Promise<"printed" | "page" | "failed"> {
  try {
    const texts = await env.texts(job.language, job.businessName);
    const forLines = adjusted(env, job.template);
    const printer = env.inTill() ? receiptPrinterConfig(env.printers().assignments, job.withCopies) : null;
    if (!printer) return (await printPageInstead(env)) ? "page" : "failed";
    const outcome = await env.run("print_receipt", {
      receipt: asRecord(job.build(texts, forLines)),
      template: asRecord(buildTemplateConfig(forLines, job.businessName, job.logoKey, mediaBaseUrl())),
      printer,
      locale: texts.locale,
    });
    if (!outcome.success) return (await afterFailure(env, outcome.error, outcome.code)) ? "page" : "failed";
    env.notifySuccess();
    if (job.documentReference) await env.recordDelivery(job.documentReference).catch(() => undefined);
    return "printed";
  } catch (error) {
    return (await afterFailure(env, error instanceof Error ? error.message : String(error), undefined)) ? "page" : "failed";
  }
}

/** Answers whether it printed, on the receipt printer or through the web view. */
export async function printReceiptJob(
  env: PrintEnvironment,
  record: ReceiptRecord,
  businessName: string | null,
  logoKey: string | null,
  template: ReceiptTemplate | null,
  options: ReceiptJobOptions = {},
): Promise<boolean> {
  const outcome = await printOnReceiptPrinter(env, {
    language: record.language,
    businessName: record.businessName || businessName || "",
    logoKey: record.logoUrl || logoKey || null,
    template,
    withCopies: true,
    documentReference: options.documentReference,
    build: (texts, forLines) => buildReceiptPayload(record, forLines, texts.formatters, texts.labels),
  });
  // The drawer opens only after the sale's own receipt came out on the printer.
  if (outcome === "printed" && options.openDrawer && env.printers().openCashDrawerOnReceipt) await kickDrawer(env);
  return outcome !== "failed";
}

/** The unpaid bill of an open order; one copy, no logo, never the drawer. */
export async function printBillJob(
  env: PrintEnvironment,
  order: BillRecord,
  businessName: string | null,
  template: ReceiptTemplate | null,
  options: { documentReference?: DocumentRef } = {},
): Promise<boolean> {
  const name = businessName ?? "";
  const outcome = await printOnReceiptPrinter(env, {
    language: order.language,
    businessName: name,
    logoKey: null,
    template,
    withCopies: false,
    documentReference: options.documentReference,
    build: (texts, forLines) => buildBillPayload(order, texts.formatters, name, forLines, texts.labels),
  });
  return outcome !== "failed";
}

function reportPrinter(settings: PrinterSettings): PrinterConfig | null {
  const printer = settings.assignments.report ?? settings.assignments.receipt;
  return printer ? printerConfigFor(printer, { withCopies: true }) : null;
}

/** A report on the report printer, else the receipt printer, else the page. */
export async function printReportJob(env: PrintEnvironment, report: ReportRecord): Promise<boolean> {
  const settings = env.printers();
  const printer = env.inTill() && settings.assignments.receipt ? reportPrinter(settings) : null;
  if (!printer) return printPageInstead(env);
  const outcome = await env.run("print_report", {
    report: asRecord({
      title: report.title,
      headerLines: [report.date, ...(report.headerLines ?? [])],
      sections: report.sections,
      footerLines: report.footerLines ?? [],
    }),
    printer,
  });
  if (!outcome.success) return afterFailure(env, outcome.error, outcome.code);
  env.notifySuccess();
  return true;
}

/** How a kitchen ticket failed, for a caller that tells the cashier itself. */
export interface KitchenTicketFailure {
  /** Part of the ticket may be on paper: check it before sending again. */
  stoppedMidJob: boolean;
  error: string;
}

/**
 * A kitchen ticket on the kitchen printer with its copies; answers whether
 * it printed. Without a kitchen printer, or outside the till, nothing prints.
 */
export async function printKitchenTicketJob(
  // A kitchen ticket is no document of the server's: no delivery to record.
  env: Omit<PrintEnvironment, "recordDelivery">,
  ticket: KitchenTicketPayload,
  onFailure?: (failure: KitchenTicketFailure) => void,
): Promise<boolean> {
  const printer = env.inTill() ? env.printers().assignments.kitchen : undefined;
  if (!printer) return false;
  const outcome = await env.run("print_kitchen_ticket", {
    ticket: asRecord(ticket),
    printer: printerConfigFor(printer, { withCopies: true }),
  });
  if (outcome.success) return true;
  const stoppedMidJob = stoppedPartway(outcome.code);
  if (onFailure) onFailure({ stoppedMidJob, error: outcome.error });
  else env.notifyError(stoppedMidJob ? KITCHEN_TICKET_STOPPED_PARTWAY : KITCHEN_TICKET_FAILED, outcome.error);
  return false;
}

export type LabelOutcome = "printed" | "failed" | "no-printer";

/**
 * A label on the label printer with its copies: a printer of the system's
 * print queue takes it as an HTML page, any other as the till's raster label.
 */
export async function printLabelJob(env: PrintEnvironment, label: LabelPayload): Promise<LabelOutcome> {
  const printer = env.inTill() ? env.printers().assignments.label : undefined;
  if (!printer) return "no-printer";
  const outcome =
    printer.connection.type === "system"
      ? await env.run("print_document_html", {
          args: { html: labelHtml(label), copies: printer.copies ?? 1, printerName: printer.connection.address, showDialog: false },
        })
      : await env.run("print_label", { label: asRecord(label), printer: printerConfigFor(printer, { withCopies: true }) });
  if (outcome.success) return "printed";
  env.notifyError(LABEL_FAILED, outcome.error);
  return "failed";
}
