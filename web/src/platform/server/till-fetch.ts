// The HTTP function under the batch link. Every answer is timed for the
// connectivity monitor and read for the update header; a request that got no
// answer becomes a transport failure; an answer that says the server does not
// know this terminal starts the unpair decision, one that refuses the session
// tells the session with the token the request carried, and the first answer
// of a pairing that names no server yet records where it came from. Basket and
// payment calls are given up after 20,000 ms, or as soon as the server is
// out of reach: a cashier must never wait on a sale that cannot come back.
import { i18n } from "../i18n";
import { ServerCallError } from "../../domain/lib/call-error";
import { getConnectivity, markAnswered, markUnreachable, onStatusChange } from "./connectivity";
import type { ConnectivityStatus } from "../../domain/lib/connectivity";
import { serverUrl } from "./address";
import { readUpdateHeader } from "./update-requirement";

export type FetchFunction = (input: RequestInfo | URL, init?: RequestInit) => Promise<Response>;

export const TRANSPORT_FAILURE_TEXT = "The server could not be reached.";

export const UNREADABLE_ANSWER_TEXT = "Unable to transform response from server";

/** How long a basket or payment call may take before the till gives up on it. */
export const TILL_TIME_LIMIT_MS = 20_000;

/** What the server's refusal of an unknown terminal says, in any case. */
export const TERMINAL_REFUSED_TEXT = "Terminal authentication failed";

const TIMED_OUT_KEY = "error.serverTookTooLong";
const TIMED_OUT_ENGLISH = "The server did not answer in time. Check the cart before trying again — it may already have gone through.";

export type TillTimeoutReason = "time-limit" | "offline";

/** A basket or payment call the till gave up on; it may still have reached the server. */
export class TillRequestTimeoutError extends ServerCallError {
  readonly reason: TillTimeoutReason;

  constructor(reason: TillTimeoutReason, options: { message?: string; cause?: unknown } = {}) {
    super(options.message ?? timedOutText(), { local: true, cause: options.cause });
    this.name = "TillRequestTimeoutError";
    this.reason = reason;
  }
}

function timedOutText(): string {
  if (!i18n.isInitialized || !i18n.exists(TIMED_OUT_KEY, { ns: "pos" })) return TIMED_OUT_ENGLISH;
  return i18n.t(TIMED_OUT_KEY, { ns: "pos" });
}

/** Whether the call was given up by the till or got no answer: either way it may have gone through. */
export function isTillTimeout(error: unknown): boolean {
  for (let at = error, depth = 0; at instanceof Error && depth < 5; at = at.cause, depth++) {
    if (at instanceof TillRequestTimeoutError) return true;
    if (at instanceof ServerCallError && at.transport) return true;
  }
  return false;
}

function procedureNames(url: string): string[] {
  const path = url.split(/[?#]/, 1)[0]!;
  const last = path.slice(path.lastIndexOf("/") + 1);
  let decoded = last;
  try {
    decoded = decodeURIComponent(last);
  } catch {
    // A malformed escape is read as it stands.
  }
  return decoded.split(",");
}

// Whether a basket's payment was taken holds every cart call until it is answered.
const LIMITED = /^(?:pos\.processPayment|pos\.paymentTaken|pos\.cart\.[A-Za-z]+)$/;

/** The time limit of a request by the procedures it names, or null for none. */
export function timeLimitFor(url: string): number | null {
  return procedureNames(url).some((name) => LIMITED.test(name)) ? TILL_TIME_LIMIT_MS : null;
}

export interface TillFetchEnvironment {
  fetch: FetchFunction;
  /** A monotonic clock for timing answers. */
  now: () => number;
  answered: (ms: number) => void;
  unreachable: () => void;
  status: () => ConnectivityStatus;
  onStatusChange: (listener: (status: ConnectivityStatus) => void) => () => void;
  setTimer: (run: () => void, ms: number) => unknown;
  clearTimer: (handle: unknown) => void;
  /** The configured server, for an answer that does not say where it came from. */
  serverBase: () => string;
  /** The server refused this terminal (Part of the terminal's pairing). */
  terminalRefused: (reason: string, requestUrl: string) => Promise<void>;
  /** An answer came from this address: a pairing that names no server yet records it. */
  answeredFrom: (answerUrl: string) => Promise<void>;
  /** The server refused the session of a request that carried this Authorization header (null: none). */
  sessionRefused: (authorization: string | null) => void;
}

async function defaultTerminalRefused(reason: string, requestUrl: string): Promise<void> {
  const { unpairDecision } = await import("../terminal/unpair");
  await unpairDecision(reason, requestUrl);
}

async function defaultAnsweredFrom(answerUrl: string): Promise<void> {
  const [{ currentTerminal }, { rememberPairedServer }] = await Promise.all([import("../terminal/identity"), import("../terminal/unpair")]);
  const paired = currentTerminal();
  if (paired && !paired.pairedServerUrl) await rememberPairedServer(paired, answerUrl);
}

function defaultEnvironment(): TillFetchEnvironment {
  return {
    fetch: (input, init) => globalThis.fetch(input, init),
    now: () => performance.now(),
    answered: markAnswered,
    unreachable: markUnreachable,
    status: () => getConnectivity().status,
    onStatusChange,
    setTimer: (run, ms) => setTimeout(run, ms),
    clearTimer: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    serverBase: () => serverUrl("/trpc"),
    terminalRefused: defaultTerminalRefused,
    answeredFrom: defaultAnsweredFrom,
    sessionRefused: () => undefined,
  };
}

// A body that is not JSON (a proxy's error page, a cut-off answer) fails
// every call of the batch in the same words as an answer of the wrong shape,
// not with the parser's own message.
function withReadableFailure(response: Response): Response {
  const json = response.json.bind(response);
  response.json = () =>
    json().catch((cause: unknown) => {
      throw new ServerCallError(UNREADABLE_ANSWER_TEXT, { cause });
    });
  return response;
}

function requestUrlOf(input: RequestInfo | URL): string {
  if (typeof input === "string") return input;
  return input instanceof URL ? input.href : input.url;
}

function originOf(url: string): string | null {
  try {
    const origin = new URL(url).origin;
    return origin === "null" ? null : origin;
  } catch {
    return null;
  }
}

function refusesTerminal(text: string): boolean {
  return text.toLowerCase().includes(TERMINAL_REFUSED_TEXT.toLowerCase());
}

type Refusal = "terminal" | "session" | null;

// A batch answers an array, a single call one object; each error holds its
// fields either encoded (`json`) or plain. A refused terminal outweighs a
// refused session: renewing cannot help a terminal the server does not know.
function refusalInBody(body: unknown): Refusal {
  const results = Array.isArray(body) ? body : [body];
  let refusal: Refusal = null;
  for (const result of results) {
    const error = (result as { error?: { json?: unknown } } | null)?.error;
    if (typeof error !== "object" || error === null) continue;
    const fields = (error.json ?? error) as { message?: unknown; data?: { code?: unknown } };
    if (fields.data?.code !== "UNAUTHORIZED") continue;
    if (typeof fields.message === "string" && refusesTerminal(fields.message)) return "terminal";
    refusal = "session";
  }
  return refusal;
}

function authorizationOf(input: RequestInfo | URL, init: RequestInit | undefined): string | null {
  if (init?.headers !== undefined) return new Headers(init.headers).get("authorization");
  return input instanceof Request ? input.headers.get("authorization") : null;
}

/** Gives up the request when its limit passes or the server goes out of reach, and passes on the caller's abort. */
function tillAbort(env: TillFetchEnvironment, limitMs: number, callerSignal: AbortSignal | null | undefined) {
  const controller = new AbortController();
  let gaveUp: TillTimeoutReason | null = null;
  const giveUp = (reason: TillTimeoutReason) => {
    if (controller.signal.aborted) return;
    gaveUp = reason;
    controller.abort(new TillRequestTimeoutError(reason));
  };
  const onCallerAbort = () => controller.abort(callerSignal?.reason);
  if (callerSignal?.aborted) onCallerAbort();
  callerSignal?.addEventListener("abort", onCallerAbort, { once: true });
  const timer = env.setTimer(() => giveUp("time-limit"), limitMs);
  const stopWatching = env.onStatusChange((status) => {
    if (status === "disconnected") giveUp("offline");
  });
  return {
    signal: controller.signal,
    gaveUp: () => gaveUp,
    done: () => {
      env.clearTimer(timer);
      stopWatching();
      callerSignal?.removeEventListener("abort", onCallerAbort);
    },
  };
}

export function createTillFetch(overrides: Partial<TillFetchEnvironment> = {}): FetchFunction {
  const env: TillFetchEnvironment = { ...defaultEnvironment(), ...overrides };

  async function readAnswer(response: Response, requestUrl: string, authorization: string | null): Promise<void> {
    const origin = originOf(response.url) ?? originOf(env.serverBase()) ?? "";
    const reason =
      `the server at ${origin} did not recognise this terminal. It may have been revoked, ` +
      "or this device may be paired to a different server.";
    if (response.status === 200 || response.status === 207) {
      const body: unknown = await response
        .clone()
        .json()
        .catch(() => null);
      const refusal = refusalInBody(body);
      if (refusal === "terminal") void env.terminalRefused(reason, response.url || requestUrl).catch(() => undefined);
      else void env.answeredFrom(response.url || requestUrl).catch(() => undefined);
      if (refusal === "session") env.sessionRefused(authorization);
    } else if (response.status === 401) {
      const text = await response
        .clone()
        .text()
        .catch(() => "");
      if (refusesTerminal(text)) void env.terminalRefused(reason, response.url || requestUrl).catch(() => undefined);
      else env.sessionRefused(authorization);
    }
  }

  async function send(input: RequestInfo | URL, init: RequestInit | undefined) {
    const started = env.now();
    try {
      return { response: await env.fetch(input, init), ms: env.now() - started };
    } catch (cause) {
      // A call given up by the page or the till says nothing about the server.
      if (!init?.signal?.aborted) {
        env.unreachable();
        throw new ServerCallError(TRANSPORT_FAILURE_TEXT, { transport: true, cause });
      }
      throw cause;
    }
  }

  return async (input, init) => {
    const requestUrl = requestUrlOf(input);
    const limitMs = timeLimitFor(requestUrl);
    const abort = limitMs === null ? null : tillAbort(env, limitMs, init?.signal);
    try {
      let sent: Awaited<ReturnType<typeof send>>;
      try {
        sent = await send(input, abort ? { ...init, signal: abort.signal } : init);
      } catch (cause) {
        const reason = abort?.gaveUp();
        if (reason) throw new TillRequestTimeoutError(reason, { cause });
        throw cause;
      }
      const reason = abort?.gaveUp();
      if (reason) throw new TillRequestTimeoutError(reason);
      env.answered(sent.ms);
      readUpdateHeader(sent.response);
      await readAnswer(sent.response, requestUrl, authorizationOf(input, init));
      return withReadableFailure(sent.response);
    } finally {
      abort?.done();
    }
  };
}
