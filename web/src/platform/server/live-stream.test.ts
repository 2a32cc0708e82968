import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { StreamBlock } from "./event-stream";
import { type LiveState, type LiveStreamOptions, openLiveStream, reconnectDelay } from "./live-stream";

// What the fake server does with each attempt, in order: no answer, a status,
// or a stream the test writes to and ends.
type Answer = "unreachable" | number | "open";

interface OpenStream {
  write(text: string): void;
  end(): void;
}

function fakeServer(answers: Answer[]) {
  const calls: { at: number; url: string; headers: Record<string, string>; signal: AbortSignal }[] = [];
  const streams: OpenStream[] = [];
  const fetch = (url: RequestInfo | URL, init?: RequestInit): Promise<Response> => {
    const signal = init!.signal!;
    calls.push({ at: Date.now(), url: String(url), headers: init!.headers as Record<string, string>, signal });
    const answer = answers.shift() ?? "unreachable";
    if (answer === "unreachable") return Promise.reject(new TypeError("Failed to fetch"));
    if (typeof answer === "number") return Promise.resolve(new Response("", { status: answer }));
    const encoder = new TextEncoder();
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        streams.push({ write: (text) => controller.enqueue(encoder.encode(text)), end: () => controller.close() });
        signal.addEventListener("abort", () => controller.error(new DOMException("aborted", "AbortError")));
      },
    });
    return Promise.resolve(new Response(body, { status: 200 }));
  };
  return { fetch, calls, streams };
}

function open(server: ReturnType<typeof fakeServer>, extra: Partial<LiveStreamOptions> = {}) {
  const blocks: StreamBlock[] = [];
  const states: LiveState[] = [];
  let token = "tok-1";
  const stream = openLiveStream({
    url: "https://api.example/v1/audit/stream",
    accessToken: () => token,
    fetch: server.fetch,
    onBlock: (block) => blocks.push(block),
    onState: (state) => states.push(state),
    ...extra,
  });
  return { stream, blocks, states, renew: (next: string) => (token = next) };
}

// The waits between one attempt and the next.
const gaps = (calls: { at: number }[]) => calls.slice(1).map((call, i) => call.at - calls[i]!.at);

beforeEach(() => {
  vi.useFakeTimers({ now: 0 });
});

afterEach(() => {
  vi.useRealTimers();
});

describe("the live stream", () => {
  it("waits min(1,000 × 2^n, 30,000) ms after the n-th failure in a row", async () => {
    const server = fakeServer([]);
    const { stream } = open(server);
    await vi.advanceTimersByTimeAsync(200_000);
    stream.close();
    expect(gaps(server.calls).slice(0, 8)).toEqual([1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000]);
    expect([0, 1, 5, 6, 40].map(reconnectDelay)).toEqual([1000, 2000, 30000, 30000, 30000]);
  });

  it("counts a connection that stayed up 15 s as a success, and a shorter one as a failure", async () => {
    const server = fakeServer(["unreachable", "unreachable", "open", "open", "open"]);
    const { stream } = open(server);
    await vi.advanceTimersByTimeAsync(3000);
    expect(server.calls).toHaveLength(3);
    await vi.advanceTimersByTimeAsync(14_999);
    server.streams[0]!.end();
    await vi.advanceTimersByTimeAsync(4000);
    expect(server.calls).toHaveLength(4);
    await vi.advanceTimersByTimeAsync(15_000);
    server.streams[1]!.end();
    await vi.advanceTimersByTimeAsync(1000);
    expect(server.calls).toHaveLength(5);
    stream.close();
    // Up 14,999 ms: the fourth wait in a row (4,000 ms); up 15,000 ms: back to the first.
    expect(gaps(server.calls)).toEqual([1000, 2000, 14_999 + 4000, 15_000 + 1000]);
  });

  it("hands on each block and reconnects when the server ends the stream", async () => {
    const server = fakeServer(["open", "open"]);
    const { stream, blocks, states } = open(server);
    await vi.advanceTimersByTimeAsync(0);
    server.streams[0]!.write("data: {}\n\n: ping\n\nevent: x\ndata: a\ndata: b\n\n");
    server.streams[0]!.end();
    await vi.advanceTimersByTimeAsync(1000);
    expect(blocks.map((block) => block.data)).toEqual(["{}", "a\nb"]);
    expect(server.calls).toHaveLength(2);
    expect(states.map((state) => state.kind)).toEqual(["connecting", "live", "waiting", "connecting", "live"]);
    stream.close();
  });

  it.each([403, 503])("stops for good on %d when the caller says so", async (status) => {
    const server = fakeServer([status]);
    const { states } = open(server, { noRetryStatuses: [403, 503] });
    await vi.advanceTimersByTimeAsync(120_000);
    expect(server.calls).toHaveLength(1);
    expect(states.at(-1)).toEqual({ kind: "stopped", status });
  });

  it("tries a 403 again when the caller does not name it", async () => {
    const server = fakeServer([403, "open"]);
    const { stream } = open(server, { noRetryStatuses: [503] });
    await vi.advanceTimersByTimeAsync(1000);
    expect(server.calls).toHaveLength(2);
    stream.close();
  });

  it("passes on a refused session and comes back with the renewed token, never in the address", async () => {
    const server = fakeServer([401, "open"]);
    const refused: (string | null)[] = [];
    const { stream, renew } = open(server, { sessionRefused: (authorization) => refused.push(authorization) });
    await vi.advanceTimersByTimeAsync(0);
    renew("tok-2");
    await vi.advanceTimersByTimeAsync(1000);
    expect(refused).toEqual(["Bearer tok-1"]);
    expect(server.calls.map((call) => call.headers.Authorization)).toEqual(["Bearer tok-1", "Bearer tok-2"]);
    for (const call of server.calls) {
      expect(call.url).toBe("https://api.example/v1/audit/stream");
      expect(call.headers.Accept).toBe("text/event-stream");
    }
    stream.close();
  });

  it("aborts the open request on close and tries nothing after it", async () => {
    const server = fakeServer(["open"]);
    const { stream, blocks, states } = open(server);
    await vi.advanceTimersByTimeAsync(0);
    stream.close();
    expect(server.calls[0]!.signal.aborted).toBe(true);
    await vi.advanceTimersByTimeAsync(120_000);
    expect(server.calls).toHaveLength(1);
    expect(blocks).toEqual([]);
    expect(states.map((state) => state.kind)).toEqual(["connecting", "live"]);
  });

  it("cancels a pending reconnection on close", async () => {
    const server = fakeServer(["unreachable"]);
    const { stream } = open(server);
    await vi.advanceTimersByTimeAsync(500);
    stream.close();
    await vi.advanceTimersByTimeAsync(120_000);
    expect(server.calls).toHaveLength(1);
  });
});
