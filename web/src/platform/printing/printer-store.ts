// The till's printers by role, as this device keeps them in its printer store
// "pos_printer" (the printer settings write it), with the switch that kicks
// the drawer after a sale's receipt; and the `PrinterConfig` the print
// commands take for a role. The one reader of that store: the top bar, the
// print hook and the print station all ask here.
import { create } from "zustand";
import { persistedState, safeLocalStorage, writeStoredText } from "../../domain/lib/storage";
import { shellObject } from "../shell/shell-object";

export const PRINTER_STORE_KEY = "pos_printer";
export const DEFAULT_BAUD_RATE = 115_200;
export const DEFAULT_PAPER_WIDTH = "80mm";

export const PRINTER_ROLES = ["receipt", "invoice", "purchasing", "kitchen", "report", "label"] as const;
export type PrinterRole = (typeof PRINTER_ROLES)[number];

export interface PrinterConnection {
  type: string;
  address: string;
  baudRate?: number | null;
}

export interface AssignedPrinter {
  id: string;
  name: string;
  connection: PrinterConnection;
  paperWidth: string | null;
  copies: number | null;
  language: string | null;
}

export type PrinterAssignments = Partial<Record<PrinterRole, AssignedPrinter>>;

export interface PrinterSettings {
  assignments: PrinterAssignments;
  openCashDrawerOnReceipt: boolean;
  isPrintStation: boolean;
}

/** What the print commands take as `printer` (or `config`). */
export type PrinterConfig = {
  connectionType: string;
  address: string;
  paperWidth: string;
  baudRate: number;
  copies: number;
};

function readConnection(value: unknown): PrinterConnection | null {
  if (!value || typeof value !== "object") return null;
  const { type, address, baudRate } = value as Record<string, unknown>;
  if (typeof type !== "string" || typeof address !== "string" || type === "" || address === "") return null;
  return { type, address, baudRate: typeof baudRate === "number" && baudRate > 0 ? baudRate : null };
}

function readPrinter(value: unknown): AssignedPrinter | null {
  if (!value || typeof value !== "object") return null;
  const record = value as Record<string, unknown>;
  const connection = readConnection(record.connection);
  if (!connection) return null;
  const text = (field: unknown) => (typeof field === "string" && field !== "" ? field : null);
  return {
    id: text(record.id) ?? "",
    name: text(record.name) ?? "",
    connection,
    paperWidth: text(record.paperWidth),
    copies: typeof record.copies === "number" && Number.isInteger(record.copies) && record.copies > 0 ? record.copies : null,
    language: text(record.language),
  };
}

/**
 * The demo's settings: its network printer takes the receipts, with the
 * drawer behind it, and the reports. Only a device whose printer settings
 * were never written gets them, so settings a person made always win.
 */
export function demoPrinterSettings(address: string): PrinterSettings {
  const printer: AssignedPrinter = {
    id: "demo",
    name: "Demo printer",
    connection: { type: "network", address },
    paperWidth: null,
    copies: null,
    language: null,
  };
  return { assignments: { receipt: printer, report: printer }, openCashDrawerOnReceipt: true, isPrintStation: false };
}

/** The store's record read whole; what cannot be read counts as no printer. */
export function readPrinterSettings(
  storage: Storage | undefined = safeLocalStorage(),
  demoPrinter: string | null | undefined = shellObject()?.demoPrinter,
): PrinterSettings {
  if (demoPrinter && storage?.getItem(PRINTER_STORE_KEY) == null) return demoPrinterSettings(demoPrinter);
  const state = persistedState(storage, PRINTER_STORE_KEY) ?? {};
  const stored = state.assignments && typeof state.assignments === "object" ? (state.assignments as Record<string, unknown>) : {};
  const assignments: PrinterAssignments = {};
  for (const role of PRINTER_ROLES) {
    const printer = readPrinter(stored[role]);
    if (printer) assignments[role] = printer;
  }
  return {
    assignments,
    openCashDrawerOnReceipt: state.openCashDrawerOnReceipt === true,
    isPrintStation: state.isPrintStation === true,
  };
}

/**
 * Keeps the settings whole on this device (the device page is the one
 * writer) and has every reader follow; answers whether the storage took them.
 * Once written, the demo's printer gives way: settings a person made win.
 */
export function writePrinterSettings(settings: PrinterSettings, storage: Storage | undefined = safeLocalStorage()): boolean {
  const stored = writeStoredText(storage, PRINTER_STORE_KEY, JSON.stringify({ state: settings, version: 0 }));
  if (stored) usePrinterStore.getState().reload();
  return stored;
}

interface PrinterStoreState extends PrinterSettings {
  /** The assignments have been read from the device. */
  known: boolean;
  reload(): void;
}

export const usePrinterStore = create<PrinterStoreState>((set) => ({
  ...readPrinterSettings(),
  known: true,
  reload: () => set({ ...readPrinterSettings(), known: true }),
}));

/** The printer settings the store holds now, for code outside a render (a change starts from them). */
export function heldPrinterSettings(): PrinterSettings {
  const { assignments, openCashDrawerOnReceipt, isPrintStation } = usePrinterStore.getState();
  return { assignments, openCashDrawerOnReceipt, isPrintStation };
}

/** Resolves once the device's printer assignments have been read. */
export function printersKnown(): Promise<void> {
  if (usePrinterStore.getState().known) return Promise.resolve();
  return new Promise((resolve) => {
    const stop = usePrinterStore.subscribe((state) => {
      if (!state.known) return;
      stop();
      resolve();
    });
  });
}

// The printer settings may be changed in another window of the till.
if (typeof window !== "undefined") {
  window.addEventListener("storage", (event) => {
    if (event.key === PRINTER_STORE_KEY) usePrinterStore.getState().reload();
  });
}

/** A role's printer as the commands take it: line speed and paper by default, copies only where asked. */
export function printerConfigFor(
  printer: AssignedPrinter,
  options: { withCopies?: boolean; paperWidth?: string | null } = {},
): PrinterConfig {
  return {
    connectionType: printer.connection.type,
    address: printer.connection.address,
    paperWidth: options.paperWidth || printer.paperWidth || DEFAULT_PAPER_WIDTH,
    baudRate: printer.connection.baudRate ?? DEFAULT_BAUD_RATE,
    copies: options.withCopies ? (printer.copies ?? 1) : 1,
  };
}

/** The receipt printer's configuration, or null when no printer holds the receipt role. */
export function receiptPrinterConfig(assignments: PrinterAssignments, withCopies: boolean): PrinterConfig | null {
  const printer = assignments.receipt;
  return printer ? printerConfigFor(printer, { withCopies }) : null;
}
