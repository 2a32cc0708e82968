// Starting a fake server for one test file and speaking to it the way the page does.
import { after, before } from "node:test";
import superjson from "superjson";
import { startFakeServer, type FakeServer } from "../src/server.js";

export const clientHeaders = {
  "x-tivra-client": "6f1c2a44-8b0e-4c1d-9a3e-2f5b7c8d9e01",
  "x-tivra-app-version": "0.4.9",
  "x-tivra-app-kind": "desktop",
  "x-tivra-till-can": "kitchen-after-payment",
};

export const demoTerminal = {
  "x-pos-terminal-id": "term_front",
  "x-pos-terminal-secret": "demo-terminal-secret-front",
};

/** A server for the whole file, reset to the fixtures before each test that calls `reset`. */
export function useServer(): { get: () => FakeServer } {
  let server: FakeServer | undefined;
  before(async () => {
    server = await startFakeServer({ port: 0 });
  });
  after(async () => {
    await server?.close();
  });
  return { get: () => server! };
}

export async function control(server: FakeServer, route: string, body?: unknown, method = "POST"): Promise<unknown> {
  const res = await fetch(`${server.url}/__control/${route}`, {
    method: body === undefined && method === "POST" ? "POST" : method,
    headers: { "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`control ${route} answered ${res.status}: ${await res.text()}`);
  return res.json();
}

export function batchInput(inputs: unknown[]): string {
  return JSON.stringify(Object.fromEntries(inputs.map((v, i) => [String(i), superjson.serialize(v)])));
}

export async function query(
  server: FakeServer,
  names: string[],
  inputs: unknown[] = [],
  headers: Record<string, string> = {},
): Promise<{ status: number; headers: Headers; body: any }> {
  const url = `${server.url}/trpc/${names.join(",")}?batch=1&input=${encodeURIComponent(batchInput(inputs))}`;
  const res = await fetch(url, { headers: { ...clientHeaders, ...headers } });
  return { status: res.status, headers: res.headers, body: await res.json() };
}

export async function mutate(
  server: FakeServer,
  names: string[],
  inputs: unknown[],
  headers: Record<string, string> = {},
): Promise<{ status: number; headers: Headers; body: any }> {
  const res = await fetch(`${server.url}/trpc/${names.join(",")}?batch=1`, {
    method: "POST",
    headers: { ...clientHeaders, "content-type": "application/json", ...headers },
    body: batchInput(inputs),
  });
  return { status: res.status, headers: res.headers, body: await res.json() };
}

/** Signs a person in with their PIN on the demo terminal; answers the headers of their later calls. */
export async function signInAs(server: FakeServer, accountId: string, pin: string): Promise<Record<string, string>> {
  const res = await mutate(server, ["auth.posTerminalPinLogin"], [{ accountId, pin }], demoTerminal);
  if (res.status !== 200) throw new Error(`sign-in answered ${res.status}`);
  return { ...demoTerminal, authorization: `Bearer ${res.body[0].result.data.json.accessToken}` };
}

/** Signs the demo cashier in on the demo terminal; answers the headers of her later calls. */
export function signInCashier(server: FakeServer): Promise<Record<string, string>> {
  return signInAs(server, "usr_cashier", "3917");
}
