// One line of the sync page for a row: what it is (a receipt number or a
// drawer movement's type), who and what, why it differs or failed, and its
// amount. Free of React: it is given the page's words.
import type { SaleFacts } from "../../domain/offline/history/sale-payload";
import { paymentMethodOf } from "../../domain/offline/history/sale-payload";
import { differingFields, type SyncRow } from "./sync-rows";

export type Words = (key: string, values?: Record<string, unknown>) => string;

export interface RowSummary {
  title: string;
  details: string[];
  note: { text: string; tone: "warning" | "error" | "plain" } | null;
  /** Dollars as two-place text, or null when the row has no dollar amount. */
  amountUsd: string | null;
}

const KNOWN_METHODS = new Set(["cash", "card", "cod"]);

/** The payment's words; "cod" outside a delivery order is a sale on account. */
export function paymentWords(sale: SaleFacts, t: Words): string {
  const method = paymentMethodOf(sale);
  if (method === "split") return t("settingsApp.sync.payment.split");
  if (method === "cod" && sale.orderType !== "delivery") return t("settingsApp.sync.payment.account");
  return KNOWN_METHODS.has(method) ? t(`settingsApp.sync.payment.${method}`) : method;
}

export function drawerTypeWords(type: string, t: Words): string {
  return ["drop", "payout", "pay_in", "no_sale"].includes(type) ? t(`settingsApp.sync.drawerType.${type}`) : type;
}

/** The names of the differing fields, as the page calls them. */
export function fieldWords(field: string, t: Words): string {
  const known = [
    "transactionNumber",
    "rungAt",
    "totalUsd",
    "totalLbp",
    "exchangeRate",
    "stockShortfall",
    "sourceCartKept",
    "sourceCartSold",
    "sourceCartCancelled",
  ];
  return known.includes(field) ? t(`settingsApp.sync.field.${field}`) : field;
}

function details(row: SyncRow, t: Words): string[] {
  if (row.drawerEvent) return [row.drawerEvent.userName, row.drawerEvent.notes].filter((text): text is string => !!text);
  if (!row.sale) return [];
  const items = t("settingsApp.sync.items", { count: row.sale.lines.length });
  return [items, paymentWords(row.sale, t), row.sale.customerName].filter((text): text is string => !!text);
}

function note(row: SyncRow, t: Words): RowSummary["note"] {
  if (row.discrepancies.length > 0) {
    return {
      text: differingFields(row.discrepancies)
        .map((field) => fieldWords(field, t))
        .join(", "),
      tone: "warning",
    };
  }
  // A row the server took has no problem left to tell; its detail keeps the last one.
  if (!row.lastError || row.syncStatus === "synced" || row.syncStatus === "differs") return null;
  return { text: row.lastError, tone: row.syncStatus === "blocked" ? "error" : "plain" };
}

export function rowTitle(row: SyncRow, t: Words): string {
  if (row.kind === "drawer_event") return row.drawerEvent ? drawerTypeWords(row.drawerEvent.type, t) : row.id;
  return row.receiptNumber ?? row.id;
}

export function rowSummary(row: SyncRow, t: Words): RowSummary {
  return { title: rowTitle(row, t), details: details(row, t), note: note(row, t), amountUsd: row.totalUsd };
}
