// The control API under /__control/: tests and the demo turn the knobs here.
// It is not for pages: a request that carries an Origin header is refused, so
// a page open in a browser cannot switch the server's faults.
import type { IncomingMessage, ServerResponse } from "node:http";
import superjson from "superjson";
import { z } from "zod";
import { demoCatalogueSize, largestCatalogueSize } from "./catalogue.js";
import type { Knobs } from "./knobs.js";
import { scriptClashes } from "./router.js";
import { completeCart } from "./sales-router.js";
import type { Store } from "./store.js";

const errorCodes = [
  "BAD_REQUEST",
  "UNAUTHORIZED",
  "FORBIDDEN",
  "NOT_FOUND",
  "CONFLICT",
  "PRECONDITION_FAILED",
  "UNPROCESSABLE_CONTENT",
  "TOO_MANY_REQUESTS",
  "INTERNAL_SERVER_ERROR",
  "TIMEOUT",
  "METHOD_NOT_SUPPORTED",
  "PAYLOAD_TOO_LARGE",
  "NOT_IMPLEMENTED",
  "BAD_GATEWAY",
  "SERVICE_UNAVAILABLE",
  "GATEWAY_TIMEOUT",
  "PARSE_ERROR",
  "CLIENT_CLOSED_REQUEST",
] as const;

const procedureName = z.string().regex(/^[A-Za-z][A-Za-z0-9_]*(\.[A-Za-z][A-Za-z0-9_]*)+$/, "a dotted procedure name");

const scriptBody = z
  .object({
    procedure: procedureName,
    kind: z.enum(["query", "mutation"]).default("query"),
    result: z.unknown().optional(),
    /** `result` is already in the wire encoding ({json, meta}), so dates and the like can be scripted. */
    encoded: z.boolean().default(false),
    error: z
      .object({
        code: z.enum(errorCodes),
        message: z.string(),
        domainCode: z.string().optional(),
        domainParams: z.record(z.string(), z.unknown()).optional(),
      })
      .optional(),
    delayMs: z.number().int().min(0).max(600_000).default(0),
    times: z.number().int().min(1).nullable().default(null),
  })
  .refine((s) => !(s.error && "result" in s), "give either result or error, not both");

const bodies = {
  delay: z.object({ ms: z.number().int().min(0).max(600_000) }),
  update: z.object({ header: z.string().nullable().optional(), refuse: z.boolean().optional() }),
  down: z.object({ mode: z.enum(["reset", "503"]).nullable() }),
  terminal: z.object({
    terminalId: z.string().min(1),
    refused: z.boolean(),
    as: z.enum(["call", "http401"]).optional(),
  }),
  clientErrors: z.object({ status: z.number().int().min(200).max(599).nullable() }),
  tokens: z.object({ accessTokenSeconds: z.number().int().min(1) }),
  limits: z.object({ maxAddressLength: z.number().int().min(64) }),
  person: z.object({ id: z.string().min(1), active: z.boolean() }),
  payment: z.object({ answersLost: z.number().int().min(0).max(100) }),
  replay: z.object({
    failNext: z.number().int().min(0).max(1000).optional(),
    answersLost: z.number().int().min(0).max(1000).optional(),
    refuse: z
      .object({
        code: z.enum(errorCodes),
        message: z.string().min(1).default("Refused by the test."),
        times: z.number().int().min(1).default(1),
      })
      .nullable()
      .optional(),
    shiftClosed: z.boolean().optional(),
  }),
  catalogue: z.object({ size: z.number().int().min(demoCatalogueSize).max(largestCatalogueSize) }),
  sale: z.object({
    businessId: z.string().default("biz_demo"),
    registerId: z.string().min(1),
    method: z.enum(["cash", "card"]).default("cash"),
    tenderedUsd: z.number().finite().min(0).nullable().default(null),
  }),
  // Money that came back from a sale, for the tests of what a refunded sale allows.
  saleRefund: z.object({
    transactionId: z.string().min(1),
    amountUsd: z.number().finite().positive(),
    kind: z.enum(["refund", "exchange"]).default("refund"),
    pending: z.boolean().default(false),
  }),
  receiptLanguage: z.object({ language: z.enum(["en", "ar", "fr"]).nullable() }),
  modules: z.object({ businessId: z.string().default("biz_demo"), modules: z.array(z.string().min(1)).nullable() }),
  wasteRefusal: z.object({ variantId: z.string().min(1), message: z.string().min(1).nullable() }),
  backOfficeCounts: z.object({
    openShortfalls: z.number().int().min(0).optional(),
    postingFailures: z.number().int().min(0).optional(),
  }),
  kitchenSettings: z
    .object({
      enabled: z.boolean().optional(),
      hasStation: z.boolean().optional(),
      sendBeforePayment: z.boolean().optional(),
      kitchenLanguage: z.enum(["en", "ar", "fr"]).nullable().optional(),
    })
    .strict(),
};

function answer(res: ServerResponse, status: number, value: unknown): void {
  const text = JSON.stringify(value);
  res.writeHead(status, { "content-type": "application/json; charset=utf-8" }).end(text);
}

function parse<T>(schema: z.ZodType<T>, text: string): { ok: true; value: T } | { ok: false; message: string } {
  let json: unknown;
  try {
    json = text.length ? JSON.parse(text) : {};
  } catch {
    return { ok: false, message: "The body is not JSON." };
  }
  const result = schema.safeParse(json);
  if (result.success) return { ok: true, value: result.data };
  return { ok: false, message: result.error.issues.map((i) => `${i.path.join(".") || "body"}: ${i.message}`).join("; ") };
}

export function stateOf(knobs: Knobs, store: Store): Record<string, unknown> {
  return {
    down: knobs.down,
    delayMs: knobs.delayMs,
    updateHeader: knobs.updateHeader,
    refuseVersion: knobs.refuseVersion,
    refusedTerminals: [...knobs.refusedTerminals],
    refuseTerminalAs: knobs.refuseTerminalAs,
    clientErrorStatus: knobs.clientErrorStatus,
    paymentAnswersLost: knobs.paymentAnswersLost,
    replay: knobs.replay,
    maxAddressLength: knobs.maxAddressLength,
    kitchenSettings: knobs.kitchenSettings,
    modules: Object.fromEntries(knobs.modules),
    backOfficeCounts: knobs.backOfficeCounts,
    refusedWaste: Object.fromEntries(knobs.refusedWaste),
    // Scripted results may hold dates or big integers: shown in the wire encoding.
    scripts: knobs.scripts.map((x) => (Object.hasOwn(x, "result") ? { ...x, result: superjson.serialize(x.result) } : x)),
    accessTokenSeconds: store.accessTokenSeconds,
    terminals: [...store.terminals.keys()],
    catalogueSize: store.till.catalogueSize,
  };
}

/** What the outboxes sent, and how many sales this server holds per till request id (paid online or replayed). */
function replayedOf(store: Store): Record<string, unknown> {
  const ledger = store.till.outbox;
  const salesByRequest: Record<string, number> = {};
  const count = (id: string) => (salesByRequest[id] = (salesByRequest[id] ?? 0) + 1);
  for (const paid of store.till.payments.values()) count(paid.clientRequestId);
  for (const booking of ledger.bookings) if (booking.kind === "sale") count(booking.clientRequestId);
  return {
    sales: [...ledger.sales.values()].map((s) => ({ ...s, answer: superjson.serialize(s.answer).json })),
    drawerEvents: [...ledger.drawerEvents.values()],
    reports: ledger.reports,
    salesByRequest,
  };
}

export function handleControl(req: IncomingMessage, res: ServerResponse, url: URL, body: string, knobs: Knobs, store: Store): void {
  if (req.headers.origin !== undefined) {
    answer(res, 403, { error: "The control API is not open to web pages." });
    return;
  }
  const route = `${req.method} ${url.pathname.slice("/__control".length)}`;
  const apply = <T>(schema: z.ZodType<T>, then: (value: T) => void) => {
    const parsed = parse(schema, body);
    if (!parsed.ok) return answer(res, 400, { error: parsed.message });
    then(parsed.value);
    answer(res, 200, stateOf(knobs, store));
  };
  switch (route) {
    case "GET /state":
      return answer(res, 200, stateOf(knobs, store));
    case "POST /reset":
      knobs.reset();
      store.reset();
      return answer(res, 200, stateOf(knobs, store));
    case "POST /script": {
      const parsed = parse(scriptBody, body);
      if (!parsed.ok) return answer(res, 400, { error: parsed.message });
      if (scriptClashes(parsed.value.procedure)) {
        return answer(res, 400, { error: `"${parsed.value.procedure}" overlaps a procedure path the server has.` });
      }
      const { encoded, ...script } = parsed.value;
      if (encoded && "result" in script) script.result = superjson.deserialize(script.result as never);
      knobs.addScript(script);
      return answer(res, 200, stateOf(knobs, store));
    }
    case "DELETE /script": {
      const only = url.searchParams.get("procedure");
      knobs.scripts = only === null ? [] : knobs.scripts.filter((s) => s.procedure !== only);
      return answer(res, 200, stateOf(knobs, store));
    }
    case "POST /delay":
      return apply(bodies.delay, (v) => {
        knobs.delayMs = v.ms;
      });
    case "POST /update":
      return apply(bodies.update, (v) => {
        if (v.header !== undefined) knobs.updateHeader = v.header;
        if (v.refuse !== undefined) knobs.refuseVersion = v.refuse;
      });
    case "POST /down":
      return apply(bodies.down, (v) => {
        knobs.down = v.mode;
      });
    case "POST /terminal":
      return apply(bodies.terminal, (v) => {
        if (v.refused) knobs.refusedTerminals.add(v.terminalId);
        else knobs.refusedTerminals.delete(v.terminalId);
        if (v.as) knobs.refuseTerminalAs = v.as;
      });
    case "POST /client-errors":
      return apply(bodies.clientErrors, (v) => {
        knobs.clientErrorStatus = v.status;
      });
    case "GET /client-errors":
      return answer(res, 200, knobs.clientErrors);
    case "POST /tokens":
      return apply(bodies.tokens, (v) => {
        store.accessTokenSeconds = v.accessTokenSeconds;
      });
    case "POST /limits":
      return apply(bodies.limits, (v) => {
        knobs.maxAddressLength = v.maxAddressLength;
      });
    case "POST /person": {
      const parsed = parse(bodies.person, body);
      if (!parsed.ok) return answer(res, 400, { error: parsed.message });
      const person = store.people.get(parsed.value.id);
      if (!person) return answer(res, 404, { error: `No person "${parsed.value.id}".` });
      person.active = parsed.value.active;
      return answer(res, 200, stateOf(knobs, store));
    }
    case "POST /catalogue":
      return apply(bodies.catalogue, (v) => store.till.resizeCatalogue(v.size));
    case "POST /sale": {
      // Rings up the register's cart as a paid sale, as a payment would.
      const parsed = parse(bodies.sale, body);
      if (!parsed.ok) return answer(res, 400, { error: parsed.message });
      const { businessId, registerId, method, tenderedUsd } = parsed.value;
      try {
        const sale = completeCart(store, businessId, registerId, { method, tenderedUsd });
        return answer(res, 200, { transactionId: sale.id, transactionNumber: sale.receipt.transactionNumber });
      } catch (error) {
        return answer(res, 400, { error: error instanceof Error ? error.message : String(error) });
      }
    }
    case "POST /sale-refund": {
      const parsed = parse(bodies.saleRefund, body);
      if (!parsed.ok) return answer(res, 400, { error: parsed.message });
      const { transactionId, amountUsd, kind, pending } = parsed.value;
      const sale = store.till.completedSales.get(transactionId);
      if (!sale) return answer(res, 404, { error: `No sale "${transactionId}".` });
      const refunds = store.till.saleRefunds.get(transactionId) ?? [];
      const n = refunds.length + 1;
      refunds.push({
        returnId: `ret_${n}_${transactionId}`,
        returnNumber: `RT-${String(n).padStart(6, "0")}`,
        kind,
        amountCents: Math.round(amountUsd * 100),
        pending,
        at: new Date(),
        byId: sale.facts.cashierId,
        reason: null,
      });
      store.till.saleRefunds.set(transactionId, refunds);
      return answer(res, 200, { ok: true });
    }
    case "GET /sales":
      return answer(res, 200, {
        sales: [...store.till.completedSales.values()],
        drawerEvents: store.till.drawerEvents,
        billPrints: store.till.billPrints,
        cancelledOrders: store.till.cancelledOrders,
      });
    case "POST /receipt-language":
      return apply(bodies.receiptLanguage, (v) => {
        store.till.receiptLanguage = v.language;
      });
    case "POST /kitchen-settings":
      return apply(bodies.kitchenSettings, (v) => {
        knobs.kitchenSettings = v;
      });
    case "POST /payment":
      return apply(bodies.payment, (v) => {
        knobs.paymentAnswersLost = v.answersLost;
      });
    case "GET /payments":
      return answer(res, 200, [...store.till.payments.values()]);
    case "POST /replay":
      return apply(bodies.replay, (v) => {
        const faults = knobs.replay;
        if (v.failNext !== undefined) faults.failNext = v.failNext;
        if (v.answersLost !== undefined) faults.answersLost = v.answersLost;
        if (v.refuse !== undefined) faults.refuse = v.refuse;
        if (v.shiftClosed !== undefined) faults.shiftClosed = v.shiftClosed;
      });
    case "GET /replayed":
      return answer(res, 200, replayedOf(store));
    case "POST /modules":
      return apply(bodies.modules, (v) => {
        if (v.modules === null) knobs.modules.delete(v.businessId);
        else knobs.modules.set(v.businessId, v.modules);
      });
    case "POST /back-office-counts":
      return apply(bodies.backOfficeCounts, (v) => {
        knobs.backOfficeCounts = { ...knobs.backOfficeCounts, ...v };
      });
    case "POST /waste-refusal":
      return apply(bodies.wasteRefusal, (v) => {
        if (v.message === null) knobs.refusedWaste.delete(v.variantId);
        else knobs.refusedWaste.set(v.variantId, v.message);
      });
    case "GET /stock-book":
      return answer(res, 200, { counts: store.till.stock.counts, waste: store.till.stock.waste });
    case "GET /log":
      return answer(res, 200, knobs.log);
    case "DELETE /log":
      knobs.log = [];
      return answer(res, 200, { cleared: true });
    default:
      return answer(res, 404, { error: `No control route ${route}.` });
  }
}
