// The receipt printer as the top bar shows it: which printer holds the role
// "receipt" on this till (the device's printer store "pos_printer"), the
// configuration the print commands take for it, and how a status reads.
import { persistedState, safeLocalStorage } from "../lib/storage";
import { PRINTER_STORE_KEY } from "../session/print-station";

export interface PrinterConnection {
  type: string;
  address: string;
  baudRate?: number | null;
}

export interface PrinterStatusRecord {
  reachable: boolean;
  online: boolean;
  coverOpen: boolean;
  paperNearEnd: boolean;
  paperPresent: boolean;
  drawerOpen: boolean;
  severity: "ok" | "warning" | "error";
  summaryKey: string;
  lastUpdated: string | null;
}

export const DEFAULT_BAUD_RATE = 115_200;
export const DEFAULT_PAPER_WIDTH = "80mm";

/** The connection of the printer assigned the role "receipt", or null when none is. */
export function receiptPrinterConnection(storage: Storage | undefined = safeLocalStorage()): PrinterConnection | null {
  const assignments = persistedState(storage, PRINTER_STORE_KEY)?.assignments;
  const receipt = assignments && typeof assignments === "object" ? (assignments as Record<string, unknown>).receipt : null;
  const connection = receipt && typeof receipt === "object" ? (receipt as Record<string, unknown>).connection : null;
  if (!connection || typeof connection !== "object") return null;
  const { type, address, baudRate } = connection as Record<string, unknown>;
  if (typeof type !== "string" || typeof address !== "string") return null;
  return { type, address, baudRate: typeof baudRate === "number" ? baudRate : null };
}

/** What `start_status_monitor` and `test_print` take: one copy, the receipt template's paper width. */
export function receiptPrinterConfig(connection: PrinterConnection, paperWidth: string | null | undefined) {
  return {
    connectionType: connection.type,
    address: connection.address,
    baudRate: connection.baudRate ?? DEFAULT_BAUD_RATE,
    paperWidth: paperWidth || DEFAULT_PAPER_WIDTH,
    copies: 1,
  };
}

export function readPrinterStatus(value: unknown): PrinterStatusRecord | null {
  if (!value || typeof value !== "object") return null;
  const record = value as Record<string, unknown>;
  if (typeof record.summaryKey !== "string") return null;
  const severity = record.severity === "ok" || record.severity === "warning" ? record.severity : "error";
  return {
    reachable: record.reachable === true,
    online: record.online === true,
    coverOpen: record.coverOpen === true,
    paperNearEnd: record.paperNearEnd === true,
    paperPresent: record.paperPresent !== false,
    drawerOpen: record.drawerOpen === true,
    severity,
    summaryKey: record.summaryKey,
    lastUpdated: typeof record.lastUpdated === "string" ? record.lastUpdated : null,
  };
}

export function paperKey(status: PrinterStatusRecord): "paperOk" | "paperLow" | "paperOut" {
  if (!status.paperPresent) return "paperOut";
  return status.paperNearEnd ? "paperLow" : "paperOk";
}
