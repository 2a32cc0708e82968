// Recorded wire exchanges: a request as the page's client sends it, the
// control calls that set the server up for it, and the answer the server gave.
// The files live in fixtures/wire/; the page's client tests answer their
// requests from the same files.
import superjson from "superjson";
import type { FakeServer } from "../src/server.js";
import { batchInput, clientHeaders, demoTerminal } from "./helpers.js";

export interface WireExchange {
  name: string;
  description: string;
  /** Control calls made, in order, on a freshly reset server before the request. */
  setup: { route: string; body: unknown }[];
  request: { method: "GET" | "POST"; path: string; headers: Record<string, string>; body: string | null };
  response: { status: number; headers: Record<string, string>; body: unknown };
}

/** The answer headers worth keeping in a recording: the rest (dates, keep-alive) change every time. */
export const keptHeaders = ["content-type", "x-tivra-till-update", "access-control-allow-origin", "access-control-expose-headers"];

const origin = "http://127.0.0.1:1420";
const get = (names: string[], inputs: unknown[], headers: Record<string, string> = {}): WireExchange["request"] => ({
  method: "GET",
  path: `/trpc/${names.join(",")}?batch=1&input=${encodeURIComponent(batchInput(inputs))}`,
  headers: { ...clientHeaders, origin, ...headers },
  body: null,
});
const post = (names: string[], inputs: unknown[], headers: Record<string, string> = {}): WireExchange["request"] => ({
  method: "POST",
  path: `/trpc/${names.join(",")}?batch=1`,
  headers: { ...clientHeaders, origin, "content-type": "application/json", ...headers },
  body: batchInput(inputs),
});
const script = (body: Record<string, unknown>) => ({ route: "script", body });

const user = {
  id: "usr_cashier",
  email: "lina@demo.tivra.test",
  name: "Lina Saad",
  role: "cashier",
  roleName: "Cashier",
  permissions: ["pos.sale.create", "pos.shift.open"],
  vertical: "retail",
  hasPin: true,
};

export const scenarios: Omit<WireExchange, "response">[] = [
  {
    name: "batch-three-queries",
    description: "Three queries of one tick leave as one GET; the answer holds one result per call, in call order.",
    setup: [
      script({ procedure: "auth.me", result: user }),
      script({ procedure: "business.mode", result: { mode: "test" } }),
      script({ procedure: "module.enabled", result: ["pos-core", "cash-mgmt"] }),
    ],
    request: get(["auth.me", "business.mode", "module.enabled"], [undefined, undefined, undefined]),
  },
  {
    name: "batch-207-one-failed",
    description: "A batch whose middle call fails answers 207; only that call fails, with its domain code and params.",
    setup: [
      script({ procedure: "auth.me", result: user }),
      script({
        procedure: "business.mode",
        error: {
          code: "UNPROCESSABLE_CONTENT",
          message: "Amount exceeds the lira limit",
          domainCode: "LIRA_AMOUNT_TOO_LARGE",
          domainParams: { scope: "order", what: "Line 3" },
        },
      }),
      script({ procedure: "module.enabled", result: ["pos-core"] }),
    ],
    request: get(["auth.me", "business.mode", "module.enabled"], [undefined, undefined, undefined]),
  },
  {
    name: "query-typed-values",
    description: "Dates, an undefined field and a big integer come back in the typed encoding, with `meta`.",
    setup: [
      script({
        procedure: "pos.shifts.getCurrent",
        encoded: true,
        result: superjson.serialize({
          id: "shf_second",
          registerId: "reg_second",
          openedAt: new Date("2026-01-05T07:30:00.000Z"),
          closedAt: undefined,
          counter: 12345678901234567890n,
        }),
      }),
    ],
    request: get(["pos.shifts.getCurrent"], [{ registerId: "reg_second" }]),
  },
  {
    name: "mutations-post-207",
    description: "Two mutations in one POST, on the demo terminal: the first succeeds, the second is a wrong PIN.",
    setup: [],
    request: post(
      ["auth.posTerminalForgetTile", "auth.posTerminalPinLogin"],
      [{ accountId: "usr_seller" }, { accountId: "usr_cashier", pin: "0000" }],
      demoTerminal,
    ),
  },
  {
    name: "update-426",
    description: "The server refuses this version: 426 with the update header, every call failed.",
    setup: [{ route: "update", body: { header: "minimum=0.5.0; from=2026-01-01", refuse: true } }],
    request: get(["auth.me", "business.mode"], [undefined, undefined]),
  },
  {
    name: "update-header-200",
    description: "The server asks for an update but still serves this version: 200 with the update header.",
    setup: [
      { route: "update", body: { header: "minimum=0.5.0; from=2026-03-01T00:00:00Z" } },
      script({ procedure: "business.mode", result: { mode: "live" } }),
    ],
    request: get(["business.mode"], [undefined]),
  },
  {
    name: "terminal-refused",
    description: "A terminal the server does not recognise: every call fails UNAUTHORIZED with the terminal sentence.",
    setup: [{ route: "terminal", body: { terminalId: "term_front", refused: true } }],
    request: get(["auth.posTerminalUsers", "pos.register.list"], [undefined, undefined], demoTerminal),
  },
  {
    name: "unknown-procedure",
    description: "A name the server does not have fails that call NOT_FOUND.",
    setup: [],
    request: get(["no.suchProcedure"], [undefined]),
  },
];

export async function perform(server: FakeServer, request: WireExchange["request"]): Promise<WireExchange["response"]> {
  const res = await fetch(`${server.url}${request.path}`, {
    method: request.method,
    headers: request.headers,
    body: request.body ?? undefined,
  });
  const headers: Record<string, string> = {};
  for (const name of keptHeaders) {
    const value = res.headers.get(name);
    if (value !== null) headers[name] = value;
  }
  return { status: res.status, headers, body: await res.json() };
}

export async function prepare(server: FakeServer, setup: WireExchange["setup"]): Promise<void> {
  const call = async (route: string, body: unknown) => {
    const res = await fetch(`${server.url}/__control/${route}`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify(body),
    });
    if (!res.ok) throw new Error(`control ${route} answered ${res.status}: ${await res.text()}`);
  };
  await call("reset", {});
  for (const step of setup) await call(step.route, step.body);
}
