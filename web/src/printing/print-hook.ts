// The till's print hook: the one way the page prints a receipt, a bill or a
// report on the till's printers, opens the cash drawer, or falls back to the
// web view's own print. Screens call it and never the print commands
// themselves, so every print shows the same notices and takes the same
// fallback.
//
// Until the printer store and the receipt builder are in place the hook
// prints nothing and reports no thermal printer; its shape is the one the
// screens are written against.
import { useMemo } from "react";

/** A receipt record as `pos.receipt` answers it, or as a sale rung offline keeps it. */
export type ReceiptRecord = Record<string, unknown> & { language?: string | null };
/** The business's receipt template (`pos.receiptTemplate.get`). */
export type ReceiptTemplate = Record<string, unknown>;
/** An open order's unpaid bill, as the bill dialog builds it. */
export type BillRecord = Record<string, unknown> & { language?: string | null };
/** A report to print: its title, date, sections and footer lines. */
export interface ReportRecord {
  title: string;
  date: string;
  sections: Record<string, unknown>[];
  footerLines?: string[];
}

export interface PrintReceiptOptions {
  /** The document's reference, recorded as delivered once it printed. */
  documentReference?: string;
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
  printBill(bill: BillRecord, template: ReceiptTemplate | null, options?: { documentReference?: string }): Promise<boolean>;
  printReport(report: ReportRecord): Promise<boolean>;
  /** The current page through the web view's print dialog. */
  printPage(): Promise<void>;
  /** Kicks the drawer through the receipt printer; its failure is ignored. */
  openCashDrawer(): Promise<void>;
}

export function usePrintHook(): PrintHook {
  return useMemo(
    () => ({
      isThermalAvailable: false,
      isReceiptPrinterKnown: true,
      isPrinting: false,
      printReceipt: async () => false,
      printBill: async () => false,
      printReport: async () => false,
      printPage: async () => {},
      openCashDrawer: async () => {},
    }),
    [],
  );
}
