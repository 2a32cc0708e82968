// The sales this till rang offline, as the till's transaction screens list
// them beside the server's: those still in the outbox ("unsent") and those
// the sync history says reached the server ("sent"), with the receipt that
// was printed for each, made legal once the server gave it an invoice number.
import type { ReceiptRecord } from "../../receipt/receipt-record";
import { displayNumber } from "../../receipt/receipt-builder";
import { fixedText } from "../../../../../contract/rules/decimal";
import type { OutboxEntry, SyncHistoryEntry } from "../records";
import { offlineStore } from "../store";
import { parseObject, paymentMethodOf, readSaleFacts, textOf, type SaleFacts } from "./sale-payload";

export const SENT_KEPT_MS = 720 * 3_600_000;

export interface OfflineHistoryEntry {
  clientRequestId: string;
  state: "unsent" | "sent";
  rungAt: Date;
  shiftId: string | null;
  transactionNumber: string;
  invoiceNumber: string | null;
  totalUsd: string;
  paymentMethod: string;
  paymentLegs: string[];
  lira: boolean;
  customerName: string | null;
  orderType: string | null;
  deliveryFeeUsd: string;
  serverTransactionId: string | null;
  receipt: ReceiptRecord | null;
  deliveryApp: { appId: string; orderNumber: string } | null;
}

/** The server's answer to a replayed sale, as far as the history reads it. */
export interface ServerAnswer {
  transactionNumber: string | null;
  invoiceNumber: string | null;
  invoiceDate: string | null;
  createdAt: string | null;
}

export function readServerAnswer(serverResult: string): ServerAnswer {
  const answer = parseObject(serverResult) ?? {};
  const instant = (value: unknown) => (value instanceof Date ? value.toISOString() : textOf(value));
  return {
    transactionNumber: textOf(answer.transactionNumber),
    invoiceNumber: textOf(answer.invoiceNumber),
    invoiceDate: instant(answer.invoiceDate),
    createdAt: instant(answer.createdAt),
  };
}

/** A quoted amount as two-place text; "0.00" when it cannot be read. */
export function twoPlaces(value: unknown): string {
  if (typeof value !== "number" && typeof value !== "string") return "0.00";
  try {
    return fixedText(value, 2, "amount");
  } catch {
    return "0.00";
  }
}

/** The printed receipt; once the server numbered the invoice, that number is the legal one and the offline one its reference. */
function receiptOf(sale: SaleFacts, invoice: ServerAnswer | null): ReceiptRecord | null {
  const printed = sale.printedReceipt;
  if (!printed) return null;
  if (!invoice?.invoiceNumber) return { ...printed };
  return {
    ...printed,
    provisional: false,
    provisionalReference: displayNumber(printed.transactionNumber),
    legalNumber: { kind: "invoice", number: invoice.invoiceNumber, issuedAt: invoice.invoiceDate },
  };
}

interface Source {
  state: OfflineHistoryEntry["state"];
  rungAt: number;
  payload: string;
  serverTransactionId: string | null;
  answer: ServerAnswer | null;
}

function entryOf(source: Source): OfflineHistoryEntry | null {
  const sale = readSaleFacts(source.payload);
  if (!sale) return null;
  const legs = sale.legs;
  return {
    clientRequestId: sale.clientRequestId,
    state: source.state,
    rungAt: new Date(sale.rungAt ?? source.rungAt),
    shiftId: sale.shiftId,
    transactionNumber: sale.transactionNumber ?? "",
    invoiceNumber: source.answer?.invoiceNumber ?? null,
    totalUsd: twoPlaces(sale.quoted.totalUsd),
    paymentMethod: paymentMethodOf(sale),
    paymentLegs: [...new Set(legs.map((leg) => leg.method))].sort(),
    lira: legs.some((leg) => leg.currency === "LBP" || leg.changeCurrency === "LBP"),
    customerName: sale.customerName,
    orderType: sale.orderType,
    deliveryFeeUsd: twoPlaces(sale.deliveryFeeUsd ?? 0),
    serverTransactionId: source.serverTransactionId,
    receipt: receiptOf(sale, source.answer),
    deliveryApp: sale.deliveryApp,
  };
}

/** The entries of outbox and history rows: sales only, unreadable ones dropped, newest first. */
export function historyEntries(outbox: readonly OutboxEntry[], history: readonly SyncHistoryEntry[]): OfflineHistoryEntry[] {
  const unsent = outbox
    .filter((row) => row.kind === "sale")
    .map((row) => entryOf({ state: "unsent", rungAt: row.rungAt, payload: row.payload, serverTransactionId: null, answer: null }));
  const sent = history
    .filter((row) => row.kind === "sale")
    .map((row) =>
      entryOf({
        state: "sent",
        rungAt: row.rungAt,
        payload: row.payload,
        serverTransactionId: row.serverTransactionId,
        answer: readServerAnswer(row.serverResult),
      }),
    );
  return [...unsent, ...sent]
    .filter((entry): entry is OfflineHistoryEntry => entry !== null)
    .sort((a, b) => b.rungAt.getTime() - a.rungAt.getTime());
}

/** The register's offline sales: unsent ones, and those synced within `sentWithinMs` (30 days unless told). */
export async function offlineHistory(
  businessId: string,
  registerId: string,
  { now = Date.now(), sentWithinMs = SENT_KEPT_MS }: { now?: number; sentWithinMs?: number } = {},
): Promise<OfflineHistoryEntry[]> {
  const store = await offlineStore();
  const [outbox, history] = await Promise.all([
    store.listOutbox(businessId, registerId),
    store.listSyncHistory(businessId, registerId, now - sentWithinMs),
  ]);
  return historyEntries(outbox, history);
}
