// The HTTP side of the fake server: the batched procedures under /trpc, the
// readiness probe, the client-error intake and the control API, with the
// faults the knobs ask for and a log of every request.
import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { fetchRequestHandler } from "@trpc/server/adapters/fetch";
import superjson from "superjson";
import { REQUEST_BODY_MAX_BYTES } from "../../../contract/server-limits.js";
import { addCorsHeaders, answerPreflight } from "./cors.js";
import { handleControl } from "./control.js";
import { demoFixtures, type Fixtures } from "./fixtures.js";
import { Knobs, redactHeaders, redactInput, type LogEntry } from "./knobs.js";
import { imageAt } from "./images.js";
import { isMediaPath, serveMedia } from "./back-office/business-profile.js";
import { terminalRefusedText, type Context } from "./procedure.js";
import { routerWith } from "./router.js";
import { Store } from "./store.js";

export interface FakeServerOptions {
  port?: number;
  fixtures?: Fixtures;
  /** Products in the demo catalogue at start and after a reset (2,000 to 50,000). */
  catalogueSize?: number;
  /** Print one line per request. */
  verbose?: boolean;
}

export interface FakeServer {
  url: string;
  port: number;
  store: Store;
  knobs: Knobs;
  close(): Promise<void>;
}

/** Bodies above this are refused, and not kept while the rest of them arrives. */
const bodyLimit = REQUEST_BODY_MAX_BYTES;
const tooLargeText = "The request is larger than the server takes in one go.";
const versionRefusedText = "This version of Tivra is no longer supported. Update the app to continue.";

class TooLarge extends Error {}

// An oversized body is read to its end before the answer goes out: a
// browser whose upload is cut off sees no answer at all, only a failed fetch.
function readBody(req: IncomingMessage): Promise<string> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let size = 0;
    req.on("data", (chunk: Buffer) => {
      size += chunk.length;
      if (size <= bodyLimit) chunks.push(chunk);
      else chunks.length = 0;
    });
    req.on("end", () => (size > bodyLimit ? reject(new TooLarge()) : resolve(Buffer.concat(chunks).toString("utf8"))));
    req.on("error", reject);
  });
}

function sendJson(res: ServerResponse, status: number, value: unknown): void {
  res.writeHead(status, { "content-type": "application/json; charset=utf-8" }).end(JSON.stringify(value));
}

/** The procedure names a /trpc address calls, in call order. */
export function procedureNames(pathname: string): string[] {
  const rest = pathname.slice("/trpc/".length);
  try {
    return decodeURIComponent(rest)
      .split(",")
      .filter((n) => n.length > 0);
  } catch {
    return [];
  }
}

function loggedInput(req: IncomingMessage, url: URL, body: string): unknown {
  const text = req.method === "GET" ? url.searchParams.get("input") : body;
  if (!text) return null;
  try {
    return redactInput(JSON.parse(text));
  } catch {
    return "[not JSON]";
  }
}

/** One error element per call, as a failed batch answers. */
function failedCalls(names: string[], message: string, code: number, codeText: string, httpStatus: number): unknown[] {
  const calls = names.length ? names : [""];
  return calls.map((path) => ({
    error: superjson.serialize({ message, code, data: { code: codeText, httpStatus, path } }),
  }));
}

function header(req: IncomingMessage, name: string): string | undefined {
  const v = req.headers[name];
  return Array.isArray(v) ? v[0] : v;
}

async function serveTrpc(
  req: IncomingMessage,
  res: ServerResponse,
  url: URL,
  body: string,
  store: Store,
  knobs: Knobs,
  baseUrl: string,
): Promise<void> {
  if (knobs.updateHeader !== null) res.setHeader("x-tivra-till-update", knobs.updateHeader);
  const names = procedureNames(url.pathname);
  if (knobs.refuseVersion) {
    sendJson(res, 426, failedCalls(names, versionRefusedText, -32012, "PRECONDITION_FAILED", 426));
    return;
  }
  const terminalId = header(req, "x-pos-terminal-id");
  const terminal = terminalId !== undefined ? store.terminalFor(terminalId, header(req, "x-pos-terminal-secret") ?? "") : null;
  const terminalRefused = terminalId !== undefined && (terminal === null || knobs.terminalRefused(terminalId));
  if (terminalRefused && knobs.refuseTerminalAs === "http401") {
    sendJson(res, 401, { error: { message: terminalRefusedText, code: "UNAUTHORIZED" } });
    return;
  }
  const bearer = /^Bearer (.+)$/.exec(header(req, "authorization") ?? "");
  const session = bearer?.[1] ? store.sessionOfToken(bearer[1]) : null;

  const abort = new AbortController();
  res.on("close", () => abort.abort());
  const request = new Request(url, {
    method: req.method,
    headers: Object.entries(req.headers).flatMap(([k, v]) =>
      v === undefined ? [] : (Array.isArray(v) ? v : [v]).map((x) => [k, x] as [string, string]),
    ),
    body: req.method === "GET" || req.method === "HEAD" ? undefined : body,
    signal: abort.signal,
  });
  const response = await fetchRequestHandler({
    endpoint: "/trpc",
    req: request,
    router: routerWith(knobs.scripts),
    createContext: (): Context => ({
      store,
      knobs,
      terminal: terminalRefused ? null : terminal,
      terminalRefused,
      session,
      signal: abort.signal,
      baseUrl,
    }),
  });
  const text = await response.text();
  res.writeHead(response.status, { "content-type": response.headers.get("content-type") ?? "application/json" });
  res.end(text);
}

function intakeClientErrors(res: ServerResponse, body: string, knobs: Knobs): void {
  if (knobs.clientErrorStatus !== null) {
    sendJson(res, knobs.clientErrorStatus, { error: "The intake was told to answer so." });
    return;
  }
  let parsed: unknown;
  try {
    parsed = JSON.parse(body);
  } catch {
    sendJson(res, 400, { error: "The body is not JSON." });
    return;
  }
  const entries = (parsed as { entries?: unknown } | null)?.entries;
  if (!Array.isArray(entries) || entries.some((e) => e === null || typeof e !== "object" || Array.isArray(e))) {
    sendJson(res, 400, { error: "The body needs `entries`, a list of records." });
    return;
  }
  knobs.clientErrors.push(...(entries as unknown[]));
  sendJson(res, 200, { accepted: entries.length });
}

/** 413 with the code PAYLOAD_TOO_LARGE, in the batch's form on /trpc, readable by the page (its CORS headers). */
function refuseTooLarge(req: IncomingMessage, res: ServerResponse, url: URL): void {
  addCorsHeaders(res, header(req, "origin"));
  if (!url.pathname.startsWith("/trpc/")) return sendJson(res, 413, { error: tooLargeText, code: "PAYLOAD_TOO_LARGE" });
  sendJson(res, 413, failedCalls(procedureNames(url.pathname), tooLargeText, -32413, "PAYLOAD_TOO_LARGE", 413));
}

function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

function serveImage(res: ServerResponse, pathname: string, store: Store): void {
  const svg = imageAt(pathname, store.till.catalogue());
  if (svg === null) return sendJson(res, 404, { error: `No image at ${pathname}.` });
  res.writeHead(200, { "content-type": "image/svg+xml; charset=utf-8", "cache-control": "public, max-age=86400" }).end(svg);
}

async function handle(req: IncomingMessage, res: ServerResponse, store: Store, knobs: Knobs, baseUrl: string): Promise<void> {
  const url = new URL(req.url ?? "/", "http://127.0.0.1");
  // A file upload is bytes, not text, and larger than a call's body.
  if (isMediaPath(url.pathname)) return serveMedia(req, res, store);
  let body = "";
  try {
    body = await readBody(req);
  } catch (e) {
    if (e instanceof TooLarge) return refuseTooLarge(req, res, url);
    throw e;
  }
  if (url.pathname.startsWith("/__control/")) return handleControl(req, res, url, body, knobs, store);

  const entry: LogEntry = {
    at: new Date().toISOString(),
    method: req.method ?? "",
    path: url.pathname,
    procedures: url.pathname.startsWith("/trpc/") ? procedureNames(url.pathname) : [],
    headers: redactHeaders(req.headers),
    input: loggedInput(req, url, body),
    status: null,
  };
  knobs.record(entry);
  if (knobs.down === "reset") {
    req.socket.resetAndDestroy();
    return;
  }
  res.on("finish", () => {
    entry.status = res.statusCode;
  });

  const origin = header(req, "origin");
  if (req.method === "OPTIONS") return answerPreflight(res, origin);
  addCorsHeaders(res, origin);
  if (knobs.down === "503") return sendJson(res, 503, { error: "The server is down (a test asked for it)." });
  if (knobs.delayMs > 0) await sleep(knobs.delayMs);

  if ((req.url ?? "").length > knobs.maxAddressLength) {
    return sendJson(res, 414, { error: "The request address is too long." });
  }
  if (url.pathname === "/health/ready" && req.method === "GET") return sendJson(res, 200, { status: "ready" });
  if (url.pathname === "/client-errors" && req.method === "POST") return intakeClientErrors(res, body, knobs);
  if (url.pathname.startsWith("/trpc/")) return serveTrpc(req, res, url, body, store, knobs, baseUrl);
  if (url.pathname.startsWith("/images/") && req.method === "GET") return serveImage(res, url.pathname, store);
  sendJson(res, 404, { error: `Nothing at ${req.method} ${url.pathname}.` });
}

export async function startFakeServer(options: FakeServerOptions = {}): Promise<FakeServer> {
  const store = new Store(options.fixtures ?? demoFixtures, options.catalogueSize);
  let baseUrl = "";
  const knobs = new Knobs();
  const server: Server = createServer((req, res) => {
    handle(req, res, store, knobs, baseUrl)
      .catch((e: unknown) => {
        console.error(`fake-server: ${req.method} ${req.url} failed: ${e instanceof Error ? e.message : String(e)}`);
        if (!res.headersSent) sendJson(res, 500, { error: "The fake server failed on this request." });
        else res.destroy();
      })
      .finally(() => {
        if (options.verbose) console.log(`${req.method} ${(req.url ?? "").split("?")[0]} ${res.statusCode}`);
      });
  });
  await new Promise<void>((resolve, reject) => {
    server.once("error", reject);
    server.listen(options.port ?? 8787, "127.0.0.1", () => resolve());
  });
  const port = (server.address() as AddressInfo).port;
  baseUrl = `http://127.0.0.1:${port}`;
  return {
    url: baseUrl,
    port,
    store,
    knobs,
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
