import { describe, expect, it, vi } from "vitest";
import { TRPCClientError } from "@trpc/client";
import { ServerCallError } from "../../domain/lib/call-error";
import type { ConnectivityStatus } from "../../domain/lib/connectivity";
import {
  createTillFetch,
  isTillTimeout,
  timeLimitFor,
  TillRequestTimeoutError,
  TILL_TIME_LIMIT_MS,
  type TillFetchEnvironment,
} from "./till-fetch";

/** A clock whose timers run only when the test moves it on. */
function fakeClock() {
  let now = 0;
  const timers = new Map<number, { at: number; run: () => void }>();
  let nextId = 1;
  return {
    now: () => now,
    setTimer: (run: () => void, ms: number) => {
      const id = nextId++;
      timers.set(id, { at: now + ms, run });
      return id;
    },
    clearTimer: (id: unknown) => void timers.delete(id as number),
    advance(ms: number) {
      now += ms;
      for (const [id, timer] of [...timers]) {
        if (timer.at <= now) {
          timers.delete(id);
          timer.run();
        }
      }
    },
    pending: () => timers.size,
  };
}

/** A server that answers only when told, and fails a request its caller aborted. */
function heldServer() {
  const requests: { url: string; signal: AbortSignal | null; answer: (response: Response) => void }[] = [];
  const fetch = vi.fn(
    (input: RequestInfo | URL, init?: RequestInit) =>
      new Promise<Response>((resolve, reject) => {
        const signal = init?.signal ?? null;
        signal?.addEventListener("abort", () => reject(new DOMException("The operation was aborted.", "AbortError")));
        requests.push({ url: String(input), signal, answer: resolve });
      }),
  );
  return { fetch, requests };
}

function tillFetch(fetch: TillFetchEnvironment["fetch"], more: Partial<TillFetchEnvironment> = {}) {
  const clock = fakeClock();
  const statusListeners = new Set<(status: ConnectivityStatus) => void>();
  const env = {
    fetch,
    now: clock.now,
    setTimer: clock.setTimer,
    clearTimer: clock.clearTimer,
    answered: vi.fn(),
    unreachable: vi.fn(),
    status: () => "connected" as ConnectivityStatus,
    onStatusChange: (listener: (status: ConnectivityStatus) => void) => {
      statusListeners.add(listener);
      return () => void statusListeners.delete(listener);
    },
    serverBase: () => "https://api.tivra.test/trpc",
    terminalRefused: vi.fn(async () => undefined),
    answeredFrom: vi.fn(async () => undefined),
    ...more,
  };
  const goes = (status: ConnectivityStatus) => statusListeners.forEach((listener) => listener(status));
  return { fetch: createTillFetch(env), env, clock, goes, watchers: () => statusListeners.size };
}

const PAYMENT_AND_REPORT = "https://api.tivra.test/trpc/pos.processPayment,reports.daily?batch=1";
const OUTBOX_REPORT = "https://api.tivra.test/trpc/pos.terminals.reportOutbox?batch=1";

async function failureOf(promise: Promise<unknown>): Promise<unknown> {
  return promise.then(
    () => null,
    (error: unknown) => error,
  );
}

describe("the time limit of basket and payment calls", () => {
  it.each([
    ["https://api.tivra.test/trpc/pos.processPayment?batch=1", TILL_TIME_LIMIT_MS],
    [PAYMENT_AND_REPORT, TILL_TIME_LIMIT_MS],
    ["https://api.tivra.test/trpc/reports.daily%2Cpos.cart.addItem?batch=1&input=%7B%7D", TILL_TIME_LIMIT_MS],
    ["/trpc/pos.cart.get", TILL_TIME_LIMIT_MS],
    ["/trpc/pos.paymentTaken?input=%7B%7D", TILL_TIME_LIMIT_MS],
    [OUTBOX_REPORT, null],
    ["https://api.tivra.test/trpc/pos.cartography.list?batch=1", null],
    ["https://api.tivra.test/trpc/pos.cart.held.list?batch=1", null],
    ["https://api.tivra.test/trpc/pos.processPayments?batch=1", null],
    ["https://api.tivra.test/trpc/reports.daily?batch=1&input=pos.processPayment", null],
  ])("%s: %s", (url, limit) => {
    expect(timeLimitFor(url)).toBe(limit);
  });

  it("gives up a payment batch that has not answered after 20,000 ms, and not before", async () => {
    const server = heldServer();
    const t = tillFetch(server.fetch);
    const sent = failureOf(t.fetch(PAYMENT_AND_REPORT, { method: "POST" }));
    t.clock.advance(TILL_TIME_LIMIT_MS - 1);
    expect(server.requests[0]!.signal!.aborted).toBe(false);
    t.clock.advance(2);
    const failure = await sent;
    expect(failure).toBeInstanceOf(TillRequestTimeoutError);
    expect((failure as TillRequestTimeoutError).reason).toBe("time-limit");
    expect((failure as Error).message).toBe(
      "The server did not answer in time. Check the cart before trying again — it may already have gone through.",
    );
    // A late server says nothing about whether it can be reached.
    expect(t.env.unreachable).not.toHaveBeenCalled();
    expect(t.clock.pending()).toBe(0);
    expect(t.watchers()).toBe(0);
  });

  it("fails with the time-limit reason even when the answer comes after the till gave up", async () => {
    const t = tillFetch(async () => {
      t.clock.advance(TILL_TIME_LIMIT_MS + 1);
      return new Response("[]", { status: 200 });
    });
    const failure = await failureOf(t.fetch(PAYMENT_AND_REPORT));
    expect(failure).toMatchObject({ name: "TillRequestTimeoutError", reason: "time-limit" });
  });

  it("leaves an outbox report to run as long as it takes", async () => {
    const server = heldServer();
    const t = tillFetch(server.fetch);
    const sent = t.fetch(OUTBOX_REPORT);
    t.clock.advance(10 * TILL_TIME_LIMIT_MS);
    t.goes("disconnected");
    expect(server.requests[0]!.signal).toBeNull();
    server.requests[0]!.answer(new Response("[]", { status: 200 }));
    expect((await sent).status).toBe(200);
  });

  it("gives up a basket call as soon as the server is out of reach", async () => {
    const server = heldServer();
    const t = tillFetch(server.fetch);
    const sent = failureOf(t.fetch("https://api.tivra.test/trpc/pos.cart.addItem?batch=1"));
    t.goes("slow");
    expect(server.requests[0]!.signal!.aborted).toBe(false);
    t.goes("disconnected");
    expect(await sent).toMatchObject({ name: "TillRequestTimeoutError", reason: "offline" });
  });

  it("passes the caller's own abort on as it came", async () => {
    const server = heldServer();
    const t = tillFetch(server.fetch);
    const caller = new AbortController();
    const sent = failureOf(t.fetch("https://api.tivra.test/trpc/pos.cart.get?batch=1", { signal: caller.signal }));
    caller.abort();
    const failure = await sent;
    expect(failure).toBeInstanceOf(DOMException);
    expect(isTillTimeout(failure)).toBe(false);
    expect(t.env.unreachable).not.toHaveBeenCalled();
  });
});

describe("isTillTimeout", () => {
  const timeout = new TillRequestTimeoutError("offline", { message: "late" });
  const transport = new ServerCallError("The server could not be reached.", { transport: true });
  it.each([
    ["the timeout itself", timeout, true],
    ["a transport failure", transport, true],
    ["the timeout as the client's cause", TRPCClientError.from(timeout), true],
    [
      "four causes deep",
      new Error("1", { cause: new Error("2", { cause: new Error("3", { cause: new Error("4", { cause: timeout }) }) }) }),
      true,
    ],
    [
      "five causes deep",
      new Error("0", {
        cause: new Error("1", { cause: new Error("2", { cause: new Error("3", { cause: new Error("4", { cause: timeout }) }) }) }),
      }),
      false,
    ],
    ["a server refusal", new ServerCallError("Card declined", { data: { code: "BAD_REQUEST" } }), false],
    ["not an error", "timeout", false],
  ])("%s: %s", (_what, error, expected) => {
    expect(isTillTimeout(error)).toBe(expected);
  });
});

describe("answers", () => {
  const refusal = (message: string) => [{ error: { json: { message, code: -32001, data: { code: "UNAUTHORIZED" } } } }];
  const answering = (status: number, body: unknown, url = "https://api.tivra.test/trpc/pos.cart.get?batch=1") => {
    const response = new Response(typeof body === "string" ? body : JSON.stringify(body), { status });
    Object.defineProperty(response, "url", { value: url });
    return response;
  };

  it.each([
    ["a batch answer holding the refusal in lower case", 200, refusal("terminal authentication failed: unknown terminal")],
    ["a 207 batch", 207, [{ result: { data: { json: 1 } } }, ...refusal("Terminal Authentication Failed")]],
    ["a 401 body", 401, "Terminal authentication failed"],
  ])("starts the unpair decision on %s", async (_what, status, body) => {
    const t = tillFetch(async () => answering(status, body));
    const response = await t.fetch("https://api.tivra.test/trpc/pos.cart.get?batch=1");
    expect(response.status).toBe(status);
    // The caller still reads the answer as it came.
    expect(typeof body === "string" ? await response.text() : await response.json()).toEqual(body);
    expect(t.env.terminalRefused).toHaveBeenCalledWith(
      "the server at https://api.tivra.test did not recognise this terminal. It may have been revoked, " +
        "or this device may be paired to a different server.",
      "https://api.tivra.test/trpc/pos.cart.get?batch=1",
    );
    expect(t.env.answeredFrom).not.toHaveBeenCalled();
  });

  it.each([
    ["another UNAUTHORIZED refusal", 200, refusal("Session expired")],
    ["a 401 without the sentence", 401, "Unauthorized"],
    ["a refusal of another code", 200, [{ error: { json: { message: "Terminal authentication failed", data: { code: "FORBIDDEN" } } } }]],
  ])("keeps the pairing on %s", async (_what, status, body) => {
    const t = tillFetch(async () => answering(status, body));
    await t.fetch("https://api.tivra.test/trpc/auth.me?batch=1");
    expect(t.env.terminalRefused).not.toHaveBeenCalled();
  });

  it.each([
    ["a 401", 401, refusal("Sign in to continue."), "Bearer old"],
    ["a 207 batch with one refused call", 207, [{ result: { data: { json: 1 } } }, ...refusal("Session expired")], "Bearer old"],
    ["a request that carried no session", 401, refusal("Sign in to continue."), null],
  ])("tells the session of %s with the token the request carried", async (_what, status, body, authorization) => {
    const sessionRefused = vi.fn();
    const t = tillFetch(async () => answering(status, body), { sessionRefused });
    await t.fetch("https://api.tivra.test/trpc/auth.me?batch=1", authorization ? { headers: { Authorization: authorization } } : {});
    expect(sessionRefused).toHaveBeenCalledExactlyOnceWith(authorization);
  });

  it.each([
    ["a good answer", 200, [{ result: { data: { json: 1 } } }]],
    ["a refused terminal", 401, "Terminal authentication failed"],
    [
      "a refused terminal beside a refused session",
      207,
      [...refusal("Sign in to continue."), ...refusal("Terminal authentication failed")],
    ],
    ["another refusal", 200, [{ error: { json: { message: "No", data: { code: "FORBIDDEN" } } } }]],
  ])("does not tell the session of %s", async (_what, status, body) => {
    const sessionRefused = vi.fn();
    const t = tillFetch(async () => answering(status, body), { sessionRefused });
    await t.fetch("https://api.tivra.test/trpc/auth.me?batch=1", { headers: { Authorization: "Bearer old" } });
    expect(sessionRefused).not.toHaveBeenCalled();
  });

  it("names the configured server when the answer does not say where it came from", async () => {
    const t = tillFetch(async () => answering(401, "Terminal authentication failed", ""));
    await t.fetch("/trpc/pos.cart.get");
    expect(t.env.terminalRefused).toHaveBeenCalledWith(
      expect.stringMatching(/^the server at https:\/\/api\.tivra\.test did/),
      "/trpc/pos.cart.get",
    );
  });

  it("records the server of a good answer, times it, and reads a body that is not JSON as unreadable", async () => {
    const t = tillFetch(async () => {
      t.clock.advance(120);
      return answering(200, "<html>proxy</html>");
    });
    const response = await t.fetch("https://api.tivra.test/trpc/auth.me?batch=1");
    expect(t.env.answered).toHaveBeenCalledWith(120);
    expect(t.env.answeredFrom).toHaveBeenCalledWith("https://api.tivra.test/trpc/pos.cart.get?batch=1");
    await expect(response.json()).rejects.toThrow("Unable to transform response from server");
  });

  it("marks the server out of reach when a request gets no answer at all", async () => {
    const t = tillFetch(async () => {
      throw new TypeError("Failed to fetch");
    });
    const failure = await failureOf(t.fetch("https://api.tivra.test/trpc/pos.processPayment?batch=1"));
    expect(failure).toMatchObject({ transport: true, message: "The server could not be reached." });
    expect(isTillTimeout(failure)).toBe(true);
    expect(t.env.unreachable).toHaveBeenCalledOnce();
  });
});
