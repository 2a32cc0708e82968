// The till's transaction list: the server's rows with the sales this till
// rang offline merged in, or only the offline ones while the server is out
// of reach. A synced offline sale is listed once, as the server's row.
import { normaliseAppOrderNumber } from "../../../../../contract/rules/order-details";
import type { OfflineHistoryEntry } from "./offline-history";
import { offlineRowId } from "./row-id";

export interface OfflineGlance {
  buyer: "customer" | "walk_in";
  orderType: string | null;
  tableName: null;
  guestCount: null;
  discountKinds: string[];
  paymentLegs: string[];
  lira: boolean;
  refund: "none";
  roundingUsd: null;
  deliveryFeeUsd: string;
  deliveryApp: OfflineHistoryEntry["deliveryApp"];
}

/** An offline sale as a row of the list. */
export interface OfflineRow {
  id: string;
  transactionNumber: string;
  legalNumber: string | null;
  totalUsd: string;
  createdAt: Date;
  type: "sale";
  status: "completed";
  paymentMethod: string;
  discountTotalUsd: null;
  customerName: string | null;
  offline: OfflineHistoryEntry["state"];
  glance: OfflineGlance;
}

/** What the merge reads of a server row; the rest passes through. */
export interface ServerRow {
  id: string;
  createdAt: Date | string | number;
}

export type ListedRow<Row extends ServerRow> = (Row & { offline?: "sent" }) | OfflineRow;

export interface MergeInput<Row extends ServerRow> {
  offline: readonly OfflineHistoryEntry[];
  /** Null while the server is out of reach. */
  server: readonly Row[] | null;
  typeFilter: string;
  /** Narrowed by a filter other than type and search: offline sales cannot answer those. */
  narrowed: boolean;
  search: string;
}

/**
 * A search typed as a provisional reference ("PRV-20261216-300001",
 * "prv 20261216 300001") read back as the receipt number it stands for;
 * null for any other search.
 */
export function receiptNumberOfSearch(search: string): string | null {
  const match = /^prv(?=$|[\s\-\d])(.*)$/is.exec(search.trim());
  if (!match) return null;
  const rest = match[1]!
    .trim()
    .toUpperCase()
    .replace(/\s*-\s*/g, "-")
    .replace(/\s+/g, "-");
  return rest.startsWith("-") ? `POS${rest}` : `POS-${rest}`;
}

function searchMatcher(search: string): (entry: OfflineHistoryEntry) => boolean {
  const typed = search.trim();
  if (typed === "") return () => true;
  const receiptNumber = receiptNumberOfSearch(typed);
  if (receiptNumber !== null) return (entry) => entry.transactionNumber.includes(receiptNumber);
  const orderNumber = normaliseAppOrderNumber(typed);
  const byOrderNumber = (entry: OfflineHistoryEntry) => entry.deliveryApp?.orderNumber === orderNumber;
  const lower = typed.toLowerCase();
  const byNumbers = (entry: OfflineHistoryEntry) =>
    entry.transactionNumber.toLowerCase().includes(lower) || (entry.invoiceNumber ?? "").toLowerCase().includes(lower);
  // An order number only answers when some sale carries it; plain text also reads as part of a number.
  return (entry) => (orderNumber !== null && byOrderNumber(entry)) || byNumbers(entry);
}

export function offlineRowOf(entry: OfflineHistoryEntry): OfflineRow {
  return {
    id: offlineRowId(entry.clientRequestId),
    transactionNumber: entry.transactionNumber,
    legalNumber: entry.invoiceNumber,
    totalUsd: entry.totalUsd,
    createdAt: entry.rungAt,
    type: "sale",
    status: "completed",
    paymentMethod: entry.paymentMethod,
    discountTotalUsd: null,
    customerName: entry.customerName,
    offline: entry.state,
    glance: {
      buyer: entry.customerName ? "customer" : "walk_in",
      orderType: entry.orderType,
      tableName: null,
      guestCount: null,
      discountKinds: [],
      paymentLegs: entry.paymentLegs,
      lira: entry.lira,
      refund: "none",
      roundingUsd: null,
      deliveryFeeUsd: entry.deliveryFeeUsd,
      deliveryApp: entry.deliveryApp,
    },
  };
}

const timeOf = (row: { createdAt: Date | string | number }) => new Date(row.createdAt).getTime();

export function mergeHistory<Row extends ServerRow>(input: MergeInput<Row>): ListedRow<Row>[] {
  const takesOffline = (input.typeFilter === "all" || input.typeFilter === "sale") && !input.narrowed;
  const offline = takesOffline ? input.offline.filter(searchMatcher(input.search)) : [];
  if (input.server === null) return offline.map(offlineRowOf);
  const sentAs = new Set(input.offline.filter((entry) => entry.state === "sent").map((entry) => entry.serverTransactionId));
  const server: ListedRow<Row>[] = input.server.map((row) => (sentAs.has(row.id) ? { ...row, offline: "sent" as const } : row));
  const unsent = offline.filter((entry) => entry.state === "unsent").map(offlineRowOf);
  return [...server, ...unsent].sort((a, b) => timeOf(b) - timeOf(a));
}
