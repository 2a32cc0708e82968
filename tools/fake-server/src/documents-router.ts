// The back office's document delivery records (printed, sent, handed over,
// and their retractions), the remote printing of a document on a print
// station, and the frame's own calls: the palette's order search and the
// feedback form. Records live for the server's run; a reset forgets them.
import { z } from "zod";
import type {
  DeliveryRecord,
  DeliverySummary,
  DeliveryVerification,
  DocumentPrintJob,
  OrderSummary,
  PrintTarget,
} from "../../../contract/server.js";
import { fail, requirePermission, signedIn } from "./procedure.js";
import { randomToken } from "./secrets.js";
import type { PrintJob, Store } from "./store.js";

export const RECORD_PERMISSION = "admin.document.delivery.record";

interface StoredRecord extends DeliveryRecord {
  businessId: string;
  documentType: string;
  documentId: string;
}

/** What a run of the stand-in keeps for these procedures. */
export class DocumentsState {
  records: StoredRecord[] = [];
  /** Print-job ids in the order they were queued, newest last. */
  jobOrder: string[] = [];
  /** Enqueue answers by idempotency key, so a repeated request queues nothing new. */
  enqueued = new Map<string, string>();
}

const states = new WeakMap<Store, { jobs: Map<string, PrintJob>; state: DocumentsState }>();

// A reset gives the store new print jobs; the records go with them.
function stateOf(store: Store): DocumentsState {
  const known = states.get(store);
  if (known && known.jobs === store.printJobs) return known.state;
  const state = new DocumentsState();
  state.jobOrder = [...store.printJobs.keys()];
  states.set(store, { jobs: store.printJobs, state });
  return state;
}

const documentTypes = z.enum([
  "sales_invoice",
  "sales_credit_note",
  "delivery_ticket",
  "ar_receipt",
  "supplier_invoice",
  "supplier_debit_note",
]);
const documentRef = { documentType: documentTypes, documentId: z.string().min(1).max(100) };
const verifications = z.enum(["confirmed", "attempted", "asserted"]);

// Which verification each channel carries; a record claiming another is refused.
const CHANNEL_VERIFICATION: Record<string, DeliveryVerification> = {
  thermal_print: "confirmed",
  browser_print: "attempted",
  remote_print: "attempted",
  whatsapp: "asserted",
  hand_delivery: "asserted",
  email: "asserted",
  other: "asserted",
};

const RANK: Record<DeliveryVerification, number> = { confirmed: 3, asserted: 2, attempted: 1 };

function publicRecord(record: StoredRecord): DeliveryRecord {
  const { businessId: _b, documentType: _t, documentId: _d, ...rest } = record;
  return rest;
}

/** The strongest proof among the records still counting; a retraction counts for nothing. */
export function summaryOf(documentId: string, records: readonly StoredRecord[]): DeliverySummary {
  const counting = records.filter((r) => !r.reversed && r.reversesId === null);
  const best = counting.reduce<DeliveryVerification | null>(
    (top, r) => (top === null || RANK[r.verification] > RANK[top] ? r.verification : top),
    null,
  );
  return { documentId, verification: best ?? "none", count: counting.length };
}

const demoOrders: OrderSummary[] = [
  { id: "ord_1001", orderNumber: "ORD-1001", customerName: "Rania Haddad", createdAt: new Date("2026-12-01T09:30:00Z") },
  { id: "ord_1002", orderNumber: "ORD-1002", customerName: "Karim Nassar", createdAt: new Date("2026-12-03T14:05:00Z") },
  { id: "ord_1017", orderNumber: "ORD-1017", customerName: null, createdAt: new Date("2026-12-10T11:45:00Z") },
];

const demoContacts: Record<string, { partyPhone: string | null; documentLabel: string }> = {
  inv_demo_1: { partyPhone: "+961 71 234 567", documentLabel: "INV-0001" },
  inv_demo_2: { partyPhone: "71 234 56", documentLabel: "INV-0002" },
};

// The demo business prints invoices at its warehouse till; no other role has a station.
const printStations = [{ businessId: "biz_demo", role: "invoice", terminalLabel: "Warehouse till" }];

const escapeHtml = (text: string) =>
  text.replace(/[&<>"']/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c]!);

function printJobView(job: PrintJob): DocumentPrintJob {
  return { id: job.id, status: job.status, lastError: job.lastError };
}

export const documentsRouter = {
  recordDelivery: signedIn
    .input(
      z.object({
        ...documentRef,
        channel: z.enum(["thermal_print", "browser_print", "remote_print", "whatsapp", "hand_delivery", "email", "other"]),
        verification: verifications,
        occurredAt: z.date().optional(),
        recipient: z.string().trim().min(1).max(200).optional(),
        note: z.string().trim().min(1).max(1000).optional(),
      }),
    )
    .mutation(({ ctx, input }): DeliveryRecord => {
      if (CHANNEL_VERIFICATION[input.channel] !== input.verification) {
        fail("BAD_REQUEST", `A ${input.channel} record is graded ${CHANNEL_VERIFICATION[input.channel]}.`);
      }
      if (input.verification === "asserted") requirePermission(ctx, RECORD_PERMISSION);
      const now = new Date();
      if (input.occurredAt && input.occurredAt.getTime() > now.getTime() + 60_000)
        fail("BAD_REQUEST", "A delivery cannot be in the future.");
      const record: StoredRecord = {
        id: `dlv_${randomToken(8)}`,
        businessId: ctx.session.businessId,
        documentType: input.documentType,
        documentId: input.documentId,
        channel: input.channel,
        verification: input.verification,
        occurredAt: input.occurredAt ?? now,
        recordedAt: now,
        recipient: input.recipient ?? null,
        note: input.note ?? null,
        reversed: false,
        reversesId: null,
        reversalReason: null,
      };
      stateOf(ctx.store).records.push(record);
      return publicRecord(record);
    }),

  listDeliveries: signedIn.input(z.object(documentRef)).query(({ ctx, input }) =>
    stateOf(ctx.store)
      .records.filter(
        (r) => r.businessId === ctx.session.businessId && r.documentType === input.documentType && r.documentId === input.documentId,
      )
      .sort((a, b) => b.occurredAt.getTime() - a.occurredAt.getTime())
      .map(publicRecord),
  ),

  reverseDelivery: signedIn
    .input(z.object({ id: z.string(), reason: z.string().trim().min(1, "Say why it is being retracted.").max(500) }))
    .mutation(({ ctx, input }): DeliveryRecord => {
      requirePermission(ctx, RECORD_PERMISSION);
      const state = stateOf(ctx.store);
      const target = state.records.find((r) => r.id === input.id && r.businessId === ctx.session.businessId);
      if (!target) fail("NOT_FOUND", "That delivery record does not exist.");
      if (target.reversed || target.reversesId !== null) fail("CONFLICT", "A retraction or a retracted record cannot be retracted.");
      target.reversed = true;
      const now = new Date();
      const retraction: StoredRecord = {
        ...target,
        id: `dlv_${randomToken(8)}`,
        occurredAt: now,
        recordedAt: now,
        reversed: false,
        reversesId: target.id,
        reversalReason: input.reason,
        recipient: null,
        note: null,
      };
      state.records.push(retraction);
      return publicRecord(retraction);
    }),

  deliverySummaries: signedIn
    .input(z.object({ documentType: documentTypes, documentIds: z.array(z.string()).max(200) }))
    .query(({ ctx, input }) => {
      const records = stateOf(ctx.store).records.filter(
        (r) => r.businessId === ctx.session.businessId && r.documentType === input.documentType,
      );
      return input.documentIds.map((id) =>
        summaryOf(
          id,
          records.filter((r) => r.documentId === id),
        ),
      );
    }),

  deliveryContact: signedIn.input(z.object(documentRef)).query(({ input }) => {
    const contact = demoContacts[input.documentId];
    if (!contact) fail("NOT_FOUND", "That document does not exist.");
    return contact;
  }),
};

export const printTargetRouter = {
  resolveTarget: signedIn.input(z.object({ role: z.string() })).query(({ ctx, input }): PrintTarget => {
    const station = printStations.find((s) => s.businessId === ctx.session.businessId && s.role === input.role);
    return station ? { ok: true, terminalLabel: station.terminalLabel, lastSeenAt: null } : { ok: false };
  }),
};

export const documentJobsRouter = {
  listForDocument: signedIn.input(z.object(documentRef)).query(({ ctx, input }) => {
    const state = stateOf(ctx.store);
    return [...state.jobOrder]
      .reverse()
      .map((id) => ctx.store.printJobs.get(id))
      .filter(
        (job): job is PrintJob =>
          job !== undefined &&
          job.businessId === ctx.session.businessId &&
          job.documentType === input.documentType &&
          job.documentId === input.documentId,
      )
      .map(printJobView);
  }),
  enqueue: signedIn
    .input(z.object({ ...documentRef, role: z.string(), locale: z.enum(["en", "ar", "fr"]), idempotencyKey: z.string().uuid() }))
    .mutation(({ ctx, input }): DocumentPrintJob => {
      const state = stateOf(ctx.store);
      const earlier = state.enqueued.get(input.idempotencyKey);
      if (earlier) return printJobView(ctx.store.printJobs.get(earlier)!);
      const label = escapeHtml(demoContacts[input.documentId]?.documentLabel ?? input.documentId);
      const job: PrintJob = {
        id: `pjob_${randomToken(8)}`,
        businessId: ctx.session.businessId,
        documentType: input.documentType,
        documentId: input.documentId,
        role: input.role,
        copies: 1,
        html: `<!doctype html><html><head><meta charset="utf-8"><title>${label}</title></head><body><p>${label}</p></body></html>`,
        status: "queued",
        attempts: 0,
        claimedBy: null,
        lastError: null,
      };
      ctx.store.printJobs.set(job.id, job);
      state.jobOrder.push(job.id);
      state.enqueued.set(input.idempotencyKey, job.id);
      return printJobView(job);
    }),
};

export const ordersRouter = {
  getAll: signedIn
    .input(z.object({ search: z.string().max(200).optional(), limit: z.number().int().min(1).max(50).optional() }))
    .query(({ input }) => {
      const needle = (input.search ?? "").trim().toLowerCase().replace(/^#/, "");
      const items = demoOrders.filter(
        (o) => !needle || o.orderNumber.toLowerCase().includes(needle) || (o.customerName ?? "").toLowerCase().includes(needle),
      );
      return { items: items.slice(0, input.limit ?? 20) };
    }),
};

export const feedbackRouter = {
  start: signedIn
    .input(
      z.object({
        kind: z.enum(["slowness", "feedback"]),
        lang: z.enum(["en", "ar", "fr"]),
        appVersion: z.string().max(50),
        platform: z.string().max(200),
        userAgent: z.string().max(500),
        path: z.string().max(500),
      }),
    )
    .mutation(({ input }) => {
      const url = new URL(`https://feedback.tivra.app/f/${randomToken(12)}`);
      url.searchParams.set("kind", input.kind);
      url.searchParams.set("lang", input.lang);
      return { url: url.toString() };
    }),
};
