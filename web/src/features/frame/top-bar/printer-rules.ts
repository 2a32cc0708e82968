// How the receipt printer's status reads on the top bar: the status the till
// tells, and the paper's state in words.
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
