import { beforeEach, describe, expect, it, vi } from "vitest";
import superjson from "superjson";
import { createServerClient } from "./batch-client";
import { ServerCallError, toServerCallError } from "../../domain/lib/call-error";
import { createTillFetch } from "./till-fetch";
import { updateRequirementStore } from "./update-requirement";

interface Sent {
  url: URL;
  method: string;
  headers: Headers;
  body: string | null;
}

type Reply = { status?: number; body: unknown; headers?: Record<string, string> } | "unreachable";

function fakeServer(...replies: Reply[]) {
  const sent: Sent[] = [];
  const answered: number[] = [];
  const unreachable = vi.fn();
  const fetch = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
    sent.push({
      url: new URL(String(input)),
      method: init?.method ?? "GET",
      headers: new Headers(init?.headers),
      body: typeof init?.body === "string" ? init.body : null,
    });
    const reply = replies.shift() ?? { body: [] };
    if (reply === "unreachable") throw new TypeError("Failed to fetch");
    const text = typeof reply.body === "string" ? reply.body : JSON.stringify(reply.body);
    return new Response(text, { status: reply.status ?? 200, headers: { "content-type": "application/json", ...reply.headers } });
  });
  let clock = 0;
  const serverFetch = createTillFetch({ fetch, now: () => (clock += 7), answered: (ms) => answered.push(ms), unreachable });
  const client = createServerClient({ url: "http://server.test/trpc", fetch: serverFetch });
  return { client, sent, answered, unreachable };
}

const ok = (json: unknown) => ({ result: { data: { json } } });
const failure = (message: string, data: Record<string, unknown>) => ({ error: { json: { message, code: -32600, data } } });

function inputsOf(request: Sent): Record<string, unknown> {
  const text = request.method === "GET" ? request.url.searchParams.get("input") : request.body;
  return JSON.parse(text ?? "null") as Record<string, unknown>;
}

async function settle<T>(promise: Promise<T>): Promise<ServerCallError | T> {
  return promise.catch((error: unknown) => toServerCallError(error));
}

beforeEach(() => updateRequirementStore.setState({ requirement: null, refused: false }));

describe("batched queries", () => {
  it("sends same-tick queries as one GET and fails only the failed call of a 207", async () => {
    const server = fakeServer({
      status: 207,
      body: [
        ok({ id: "usr_cashier" }),
        failure("Amount exceeds the lira limit", {
          code: "UNPROCESSABLE_CONTENT",
          domainCode: "LIRA_AMOUNT_TOO_LARGE",
          domainParams: { scope: "order", what: "Line 3" },
        }),
        ok(["pos-core"]),
      ],
    });
    const [me, mode, modules] = await Promise.all([
      settle(server.client.auth.me.query()),
      settle(server.client.business.mode.query()),
      settle(server.client.module.enabled.query()),
    ]);

    expect(server.sent).toHaveLength(1);
    const [request] = server.sent;
    expect(request!.method).toBe("GET");
    expect(request!.url.pathname).toBe("/trpc/auth.me,business.mode,module.enabled");
    expect(request!.url.searchParams.get("batch")).toBe("1");
    expect(Object.keys(inputsOf(request!))).toEqual(["0", "1", "2"]);
    expect(request!.headers.get("x-tivra-app-version")).toBe("0.4.9");
    expect(request!.headers.get("x-tivra-till-can")).toBe("kitchen-after-payment");
    expect(request!.headers.get("x-tivra-client")).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);

    expect(me).toEqual({ id: "usr_cashier" });
    expect(modules).toEqual(["pos-core"]);
    expect(mode).toBeInstanceOf(ServerCallError);
    const error = mode as ServerCallError;
    expect(error.data?.code).toBe("UNPROCESSABLE_CONTENT");
    expect(error.message).toBe(
      "Line 3 takes this order past LBP 9,999,999,999, the most a sale can hold in lira. Ring the rest on a separate sale.",
    );
    expect(error.local || error.transport || error.neverSent).toBe(false);
  });

  it("sends mutations as one POST with a JSON body of typed inputs", async () => {
    const server = fakeServer({ body: [ok({ success: true }), ok({ success: true })] });
    await Promise.all([
      server.client.auth.posTerminalForgetTile.mutate({ accountId: "usr_seller" }),
      server.client.auth.posTerminalPinLogin.mutate({ accountId: "usr_cashier", pin: "0000" }),
    ]);
    const [request] = server.sent;
    expect(request!.method).toBe("POST");
    expect(request!.url.pathname + request!.url.search).toBe("/trpc/auth.posTerminalForgetTile,auth.posTerminalPinLogin?batch=1");
    expect(request!.headers.get("content-type")).toBe("application/json");
    expect(inputsOf(request!)).toEqual({
      "0": { json: { accountId: "usr_seller" } },
      "1": { json: { accountId: "usr_cashier", pin: "0000" } },
    });
  });

  it("splits a batch whose address would grow too long", async () => {
    const long = "r".repeat(1500);
    const server = fakeServer({ body: [ok(null), ok(null)] }, { body: [ok(null)] });
    await Promise.all([0, 1, 2].map((n) => server.client.pos.shifts.getCurrent.query({ registerId: `${long}${n}` })));
    expect(server.sent.length).toBeGreaterThan(1);
    for (const request of server.sent) expect(request.url.href.length).toBeLessThanOrEqual(4000);
  });
});

describe("typed values", () => {
  it("restores dates, big integers and undefined fields of an answer", async () => {
    const value = { openedAt: new Date("2026-01-05T07:30:00.000Z"), counter: 12345678901234567890n, closedAt: undefined };
    const encoded = superjson.serialize(value);
    const server = fakeServer({ body: [{ result: { data: encoded } }] });
    const shift = (await server.client.pos.shifts.getCurrent.query({ registerId: "reg_second" })) as unknown as typeof value;
    expect(shift.openedAt).toEqual(value.openedAt);
    expect(shift.counter).toBe(12345678901234567890n);
    expect("closedAt" in shift).toBe(true);
  });

  it.each([
    ["a property of the value", '[{"result":{"data":{"json":{"__proto__":{"admin":true}}}}}]'],
    ["a nested property", '[{"result":{"data":{"json":{"a":[{"constructor":{"prototype":1}}]}}}}]'],
    ["a path in the meta", '[{"result":{"data":{"json":{"a":"x"},"meta":{"values":{"a.__proto__":["Date"]},"v":1}}}}]'],
  ])("refuses %s that reaches the prototype", async (_case, body) => {
    const server = fakeServer({ body });
    const error = await settle(server.client.auth.me.query());
    expect(error).toBeInstanceOf(ServerCallError);
    expect((error as ServerCallError).message).toBe("Unable to transform response from server");
    expect(({} as Record<string, unknown>).admin).toBeUndefined();
  });

  it("refuses to encode an input with such a key", async () => {
    const server = fakeServer();
    const input = JSON.parse('{"registerId":"r","__proto__":{"x":1}}') as { registerId: string };
    await expect(server.client.pos.shifts.getCurrent.query(input)).rejects.toThrow();
    expect(server.sent).toHaveLength(0);
  });

  it("fails every call of a batch whose body is not JSON as unreadable", async () => {
    const server = fakeServer({ status: 502, body: "<html>Bad gateway</html>" });
    const errors = await Promise.all([settle(server.client.auth.me.query()), settle(server.client.business.mode.query())]);
    for (const error of errors) expect((error as ServerCallError).message).toBe("Unable to transform response from server");
  });

  it("fails only the call whose answer element has neither shape", async () => {
    const server = fakeServer({ body: [{ surprise: 1 }, ok(1)] });
    const [first, second] = await Promise.all([settle(server.client.auth.me.query()), settle(server.client.business.mode.query())]);
    expect((first as ServerCallError).message).toBe("Unable to transform response from server");
    expect(second).toBe(1);
  });
});

describe("answers seen by the monitors", () => {
  it("times every answer and reports a missing one as a transport failure", async () => {
    const server = fakeServer({ body: [ok(1)] }, "unreachable");
    await server.client.auth.me.query();
    expect(server.answered).toEqual([7]);
    const error = await settle(server.client.auth.me.query());
    expect(error).toBeInstanceOf(ServerCallError);
    expect((error as ServerCallError).transport).toBe(true);
    expect((error as ServerCallError).local).toBe(false);
    expect(server.unreachable).toHaveBeenCalledOnce();
  });

  it("marks the version refused on 426 and clears it on the next plain 200", async () => {
    const refusal = failure("This version of Tivra is no longer supported.", { code: "PRECONDITION_FAILED" });
    const server = fakeServer(
      { status: 426, body: [refusal], headers: { "x-tivra-till-update": "minimum=0.5.0; from=2026-01-01" } },
      { body: [ok({ mode: "live" })] },
    );
    await settle(server.client.business.mode.query());
    expect(updateRequirementStore.getState()).toEqual({ refused: true, requirement: { minimum: "0.5.0", from: "2026-01-01" } });
    await server.client.business.mode.query();
    expect(updateRequirementStore.getState()).toEqual({ refused: false, requirement: null });
  });
});
