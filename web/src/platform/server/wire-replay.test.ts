// Replays the exchanges recorded from the server stand-in: the client must
// send the recorded request byte for byte and read the recorded answer, so
// it is not only ever tested against the library's own server code.
import { readdirSync, readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { beforeEach, describe, expect, it } from "vitest";
import superjson from "superjson";
import { createServerClient } from "./batch-client";
import { toServerCallError } from "../../domain/lib/call-error";
import { createTillFetch } from "./till-fetch";
import { updateRequirementStore } from "./update-requirement";
import { installFakeShell } from "../../test/fake-shell";

interface Exchange {
  name: string;
  request: { method: string; path: string; headers: Record<string, string>; body: string | null };
  response: { status: number; headers: Record<string, string>; body: unknown };
}

const WIRE_DIR = resolve(__dirname, "../../../../tools/fake-server/fixtures/wire");
const exchanges: Exchange[] = readdirSync(WIRE_DIR)
  .filter((name) => name.endsWith(".json"))
  .map((name) => JSON.parse(readFileSync(join(WIRE_DIR, name), "utf8")) as Exchange);

// Headers that differ by page or are the browser's own, not the client's.
const NOT_COMPARED = new Set(["x-tivra-client", "origin"]);
const TERMINAL_HEADERS = ["x-pos-terminal-id", "x-pos-terminal-secret"];

function recordedCalls(request: Exchange["request"]): { path: string; input: unknown }[] {
  const url = new URL(request.path, "http://server.test");
  const names = url.pathname.replace(/^\/trpc\//, "").split(",");
  const inputs = JSON.parse(request.method === "GET" ? url.searchParams.get("input")! : request.body!) as Record<string, unknown>;
  return names.map((path, at) => ({ path, input: superjson.deserialize(inputs[String(at)] as never) }));
}

type Procedure = { query: (input: unknown) => Promise<unknown>; mutate: (input: unknown) => Promise<unknown> };

function procedure(client: unknown, path: string): Procedure {
  return path.split(".").reduce<unknown>((at, name) => (at as Record<string, unknown>)[name], client) as Procedure;
}

beforeEach(() => {
  // recorded from the till, so the page runs as the desktop app
  installFakeShell();
  updateRequirementStore.setState({ requirement: null, refused: false });
});

describe("recorded wire exchanges", () => {
  it("has recordings to replay", () => expect(exchanges.length).toBeGreaterThan(0));

  it.each(exchanges.map((exchange) => [exchange.name, exchange] as const))("%s", async (_name, exchange) => {
    const sent: { url: string; init: RequestInit | undefined }[] = [];
    const fetch = async (input: RequestInfo | URL, init?: RequestInit) => {
      sent.push({ url: String(input), init });
      const { status, headers, body } = exchange.response;
      return new Response(JSON.stringify(body), { status, headers });
    };
    const terminal = Object.fromEntries(
      TERMINAL_HEADERS.flatMap((name) => (exchange.request.headers[name] ? [[name, exchange.request.headers[name]]] : [])),
    );
    const client = createServerClient({
      url: "http://server.test/trpc",
      fetch: createTillFetch({ fetch, answered: () => {}, unreachable: () => {} }),
      headers: () => terminal,
    });

    const kind = exchange.request.method === "POST" ? "mutate" : "query";
    const outcomes = await Promise.all(
      recordedCalls(exchange.request).map(({ path, input }) =>
        procedure(client, path)
          [kind](input)
          .then(
            (value) => ({ value }),
            (error: unknown) => ({ error: toServerCallError(error) }),
          ),
      ),
    );

    expect(sent).toHaveLength(1);
    const [request] = sent;
    const url = new URL(request!.url);
    expect(url.pathname + url.search).toBe(exchange.request.path);
    expect(request!.init?.method ?? "GET").toBe(exchange.request.method);
    expect(request!.init?.body ?? null).toBe(exchange.request.body);
    const headers = new Headers(request!.init?.headers);
    for (const [name, value] of Object.entries(exchange.request.headers)) {
      if (!NOT_COMPARED.has(name)) expect(headers.get(name), name).toBe(value);
    }

    const body = exchange.response.body;
    const elements = Array.isArray(body) ? body : outcomes.map(() => body);
    elements.forEach((element, at) => {
      const outcome = outcomes[at]!;
      const recorded = element as { result?: { data: never }; error?: { json: { data: { code: string } } } };
      if (recorded.result) expect(outcome).toEqual({ value: superjson.deserialize(recorded.result.data) });
      else expect("error" in outcome && outcome.error.data?.code).toBe(recorded.error!.json.data.code);
    });
    if (exchange.response.status === 426) expect(updateRequirementStore.getState().refused).toBe(true);
    if (exchange.response.headers["x-tivra-till-update"]) expect(updateRequirementStore.getState().requirement).not.toBeNull();
  });
});
