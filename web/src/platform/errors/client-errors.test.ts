import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createClientErrorReporter, QUEUE_KEY, reportTillRefusal, type ClientErrorRecord } from "./client-errors";
import { CLIENT_ID } from "../server/client-headers";

interface Sent {
  url: string;
  init: RequestInit;
  entries: ClientErrorRecord[];
}

function intake(statuses: (number | "throw")[] = []) {
  const sent: Sent[] = [];
  const fetch = vi.fn(async (url: string | URL | Request, init?: RequestInit) => {
    sent.push({ url: String(url), init: init!, entries: (JSON.parse(String(init!.body)) as Sent).entries });
    const status = statuses.shift() ?? 200;
    if (status === "throw") throw new TypeError("Failed to fetch");
    return new Response(null, { status });
  });
  return { sent, fetch: fetch as unknown as typeof globalThis.fetch };
}

const queue = (): ClientErrorRecord[] => JSON.parse(window.localStorage.getItem(QUEUE_KEY) ?? "[]") as ClientErrorRecord[];

let clock = 1_700_000_000_000;

function reporterWith(statuses: (number | "throw")[] = [], extra = {}) {
  const server = intake(statuses);
  const logged: string[] = [];
  const reporter = createClientErrorReporter({
    now: () => clock,
    fetch: server.fetch,
    log: (line) => logged.push(line),
    ...extra,
  });
  return { reporter, server, logged };
}

describe("client error reporter", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => vi.useRealTimers());

  it("keeps a redacted, cut record and mirrors it to the till's log", () => {
    const { reporter, logged } = reporterWith([], { accountId: () => "user-7" });
    reporter.report("uncaught_error", `token for ana@tivra.app ${"x".repeat(1200)}`, "at Sale (+961 70 123 456)");
    const [record] = queue();
    expect(record).toMatchObject({
      at: clock,
      kind: "uncaught_error",
      detail: "at Sale ([number])",
      appVersion: "0.4.9",
      path: "/",
      window: "browser",
      client: CLIENT_ID,
      accountId: "user-7",
    });
    expect(record!.message.startsWith("token for [email] [secret]")).toBe(true);
    expect(record!.message.length).toBeLessThanOrEqual(1000);
    expect(logged).toEqual([`[uncaught_error] ${record!.message} | at Sale ([number]) (path /, v0.4.9)`]);
    reporter.stop();
  });

  it("keeps the last 50 of a burst and sends them 20 at a time, 2,000 ms apart", async () => {
    const { reporter, server } = reporterWith();
    for (let i = 0; i < 60; i++) reporter.report("uncaught_error", `error ${i}`, null);
    expect(queue()).toHaveLength(50);
    expect(queue()[0]!.message).toBe("error 10");
    await vi.advanceTimersByTimeAsync(1999);
    expect(server.sent).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(server.sent.map((s) => s.entries.length)).toEqual([20]);
    expect(queue()).toHaveLength(30);
    await vi.advanceTimersByTimeAsync(2000);
    await vi.advanceTimersByTimeAsync(2000);
    expect(server.sent.map((s) => s.entries.length)).toEqual([20, 20, 10]);
    expect(queue()).toEqual([]);
  });

  it("posts to the intake with the client and terminal headers, kept alive", async () => {
    const { reporter, server } = reporterWith([], { terminalHeaders: () => ({ "x-pos-terminal-id": "t1", "x-pos-terminal-secret": "s" }) });
    reporter.report("render_crash", "boom", null);
    await reporter.flush();
    const [{ url, init }] = server.sent as [Sent];
    expect(url).toBe("https://api.tivra.app/client-errors");
    expect(init.method).toBe("POST");
    expect(init.keepalive).toBe(true);
    expect(init.headers).toMatchObject({
      "Content-Type": "application/json",
      "x-tivra-client": CLIENT_ID,
      "x-tivra-app-version": "0.4.9",
      "x-tivra-app-kind": "web",
      "x-pos-terminal-id": "t1",
      "x-pos-terminal-secret": "s",
    });
    reporter.stop();
  });

  it.each([
    [503, 1],
    [429, 1],
    ["throw" as const, 1],
    [400, 0],
    [200, 0],
  ])("an answer %s leaves %i record queued", async (status, left) => {
    const { reporter } = reporterWith([status]);
    reporter.report("uncaught_error", "boom", null);
    await reporter.flush();
    expect(queue()).toHaveLength(left);
    reporter.stop();
  });

  it("stops a batch before 48 KiB but always takes the first record", async () => {
    const { reporter, server } = reporterWith();
    for (let i = 0; i < 20; i++) reporter.report("uncaught_error", `e${i} ${"m ".repeat(499)}`, "d ".repeat(1500));
    await reporter.flush();
    const body = String(server.sent[0]!.init.body);
    expect(server.sent[0]!.entries.length).toBeGreaterThan(0);
    expect(server.sent[0]!.entries.length).toBeLessThan(20);
    expect(JSON.stringify(server.sent[0]!.entries).length).toBeLessThanOrEqual(49152);
    expect(body.length).toBeGreaterThan(40000);
    reporter.stop();
  });

  it("keeps the previous queue when storage is full", () => {
    const { reporter, logged } = reporterWith();
    reporter.report("uncaught_error", "first", null);
    const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("QuotaExceededError");
    });
    expect(() => reporter.report("uncaught_error", "second", null)).not.toThrow();
    setItem.mockRestore();
    expect(queue().map((r) => r.message)).toEqual(["first"]);
    expect(logged).toHaveLength(2);
    reporter.stop();
  });

  it("reports once per kind and message within the window", () => {
    const { reporter } = reporterWith();
    expect(reporter.reportOnce("till_refusal", "No drawer here", null, 600_000)).toBe(true);
    expect(reporter.reportOnce("till_refusal", "No drawer here", null, 600_000)).toBe(false);
    expect(reporter.reportOnce("till_refusal", "Another refusal", null, 600_000)).toBe(true);
    clock += 600_000;
    // Outside the window, but the queue still holds the record.
    expect(reporter.reportOnce("till_refusal", "No drawer here", null, 600_000)).toBe(false);
    window.localStorage.removeItem(QUEUE_KEY);
    expect(reporter.reportOnce("till_refusal", "No drawer here", null, 600_000)).toBe(true);
    reporter.stop();
  });

  it("reports a till refusal with its procedure and the server's reach", () => {
    const { reporter } = reporterWith();
    reportTillRefusal(reporter, {
      sentence: "Offline sales are off.",
      procedure: "pos.cart.add",
      type: "mutation",
      reachable: false,
      status: "disconnected",
    });
    expect(queue()[0]).toMatchObject({
      kind: "till_refusal",
      message: "Offline sales are off.",
      detail: "procedure pos.cart.add (mutation); server unreachable (disconnected)",
    });
    reportTillRefusal(reporter, {
      sentence: "No tax offline.",
      procedure: "pos.processPayment",
      type: "mutation",
      reachable: false,
      status: "disconnected",
      cause: "No effective VAT rate for tax class 'X'",
    });
    expect(queue()[1]).toMatchObject({
      detail: "procedure pos.processPayment (mutation); server unreachable (disconnected); cause: No effective VAT rate for tax class 'X'",
    });
    reporter.stop();
  });

  it.each([
    [200, true],
    [500, false],
    ["throw" as const, false],
  ])("sends a single record at once: %s answers %s", async (status, ok) => {
    const { reporter, server, logged } = reporterWith([status]);
    const result = await reporter.sendNow("update_reverted", "Reverted to 0.4.8", { at: 5, detail: "d" });
    expect(result).toBe(ok);
    expect(server.sent[0]!.entries).toMatchObject([{ at: 5, kind: "update_reverted", detail: "d" }]);
    expect(queue()).toEqual([]);
    expect(logged).toHaveLength(1);
  });
});
