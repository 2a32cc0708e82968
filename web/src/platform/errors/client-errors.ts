// The client error reporter: what goes wrong in the page becomes a record,
// redacted and cut, mirrored into the till's log, kept in local storage and
// sent in batches to the server's intake. No step of it ever throws into the
// page that reports.
import { APP_VERSION } from "../config/build";
import { clientHeaders, CLIENT_ID } from "../server/client-headers";
import { serverUrl } from "../server/address";
import { callCommand } from "../shell/commands";
import { isDesktop, platformLine, windowLabel } from "../shell/platform";
import type { HistoryFailureKind } from "../../domain/offline/outbox/drain";
import { redactForLog } from "./redact";
import { safeLocalStorage } from "../../domain/lib/storage";

export type ClientErrorKind =
  | "uncaught_error"
  | "unhandled_rejection"
  | "render_crash"
  | "screen_stalled"
  | "session_refresh_failed"
  | "session_restore_rejected"
  | "session_without_user"
  | HistoryFailureKind
  | "till_refusal"
  | "update_reverted";

export interface ClientErrorRecord {
  at: number;
  kind: ClientErrorKind;
  message: string;
  detail: string | null;
  appVersion: string;
  path: string;
  window: string;
  platform: string;
  client: string;
  accountId?: string;
}

export const QUEUE_KEY = "tivra.clientErrors";
export const QUEUE_LIMIT = 50;
export const SEND_DELAY_MS = 2000;
export const BATCH_RECORDS = 20;
export const BATCH_CHARS = 49152;
const MESSAGE_CHARS = 1000;
const DETAIL_CHARS = 3000;
const ONCE_MEMORY = 200;

export interface ReporterEnvironment {
  now: () => number;
  fetch: typeof fetch;
  storage: () => Storage | undefined;
  /** Who is signed in: the user's id, else a terminal token's `sub`. */
  accountId: () => string | undefined;
  /** `x-pos-terminal-id` and `x-pos-terminal-secret` when a till is paired. */
  terminalHeaders: () => Record<string, string>;
  /** The till's log; only inside the shell. */
  log: (message: string) => void;
}

function cut(text: string, limit: number): string {
  if (text.length <= limit) return text;
  // Never leave half of a surrogate pair at the end.
  const end = /[\uD800-\uDBFF]/.test(text[limit - 1]!) ? limit - 1 : limit;
  return text.slice(0, end);
}

function tillLog(message: string): void {
  if (!isDesktop()) return;
  callCommand("log_client_event", { level: "error", message }).catch(() => {});
}

function defaultEnvironment(): ReporterEnvironment {
  return {
    now: () => Date.now(),
    fetch: (...args) => fetch(...args),
    storage: safeLocalStorage,
    accountId: () => undefined,
    terminalHeaders: () => ({}),
    log: tillLog,
  };
}

export function createClientErrorReporter(overrides: Partial<ReporterEnvironment> = {}) {
  const env: ReporterEnvironment = { ...defaultEnvironment(), ...overrides };
  let sendTimer: ReturnType<typeof setTimeout> | null = null;
  let sending: Promise<void> | null = null;
  const lastReported = new Map<string, number>();

  function buildRecord(
    kind: ClientErrorKind,
    message: string,
    detail: string | null,
    at = env.now(),
    accountId = env.accountId(),
  ): ClientErrorRecord {
    const record: ClientErrorRecord = {
      at,
      kind,
      message: cut(redactForLog(message), MESSAGE_CHARS),
      detail: detail == null ? null : cut(redactForLog(detail), DETAIL_CHARS),
      appVersion: APP_VERSION,
      path: typeof location === "undefined" ? "" : location.pathname,
      window: windowLabel(),
      platform: platformLine(),
      client: CLIENT_ID,
    };
    if (accountId) record.accountId = accountId;
    return record;
  }

  function mirror(record: ClientErrorRecord): void {
    const detail = record.detail ? ` | ${record.detail}` : "";
    try {
      env.log(`[${record.kind}] ${record.message}${detail} (path ${record.path}, v${record.appVersion})`);
    } catch {
      // The log is a convenience; the record is kept all the same.
    }
  }

  function readQueue(): ClientErrorRecord[] {
    try {
      const parsed: unknown = JSON.parse(env.storage()?.getItem(QUEUE_KEY) ?? "[]");
      return Array.isArray(parsed) ? (parsed as ClientErrorRecord[]) : [];
    } catch {
      return [];
    }
  }

  function writeQueue(records: ClientErrorRecord[]): void {
    try {
      env.storage()?.setItem(QUEUE_KEY, JSON.stringify(records.slice(-QUEUE_LIMIT)));
    } catch {
      // A full storage keeps the previous queue; the log still has the record.
    }
  }

  function scheduleSend(): void {
    if (sendTimer !== null) return;
    sendTimer = setTimeout(() => {
      sendTimer = null;
      void flush();
    }, SEND_DELAY_MS);
  }

  function report(kind: ClientErrorKind, message: string, detail: string | null = null): void {
    try {
      const record = buildRecord(kind, message, detail);
      console.error(`[client-error] ${kind}: ${record.message}`, record.detail ?? "");
      mirror(record);
      writeQueue([...readQueue(), record]);
      scheduleSend();
    } catch {
      // Reporting must never become the page's next error.
    }
  }

  function reportOnce(kind: ClientErrorKind, message: string, detail: string | null, windowMs: number): boolean {
    try {
      const key = `${kind}\n${message}`;
      const now = env.now();
      const last = lastReported.get(key);
      if (last !== undefined && now - last < windowMs) return false;
      const redacted = cut(redactForLog(message), MESSAGE_CHARS);
      if (readQueue().some((record) => record.kind === kind && record.message === redacted)) return false;
      if (lastReported.size >= ONCE_MEMORY) lastReported.clear();
      lastReported.set(key, now);
      report(kind, message, detail);
      return true;
    } catch {
      return false;
    }
  }

  async function post(records: ClientErrorRecord[]): Promise<Response> {
    return env.fetch(serverUrl("/client-errors"), {
      method: "POST",
      headers: { "Content-Type": "application/json", ...clientHeaders(), ...env.terminalHeaders() },
      body: JSON.stringify({ entries: records }),
      // The last records of a closing page still reach the intake.
      keepalive: true,
    });
  }

  function takeBatch(queue: ClientErrorRecord[]): ClientErrorRecord[] {
    const batch: ClientErrorRecord[] = [];
    let chars = 2; // the brackets of the list
    for (const record of queue.slice(0, BATCH_RECORDS)) {
      const size = JSON.stringify(record).length + (batch.length > 0 ? 1 : 0);
      if (batch.length > 0 && chars + size > BATCH_CHARS) break;
      batch.push(record);
      chars += size;
    }
    return batch;
  }

  async function sendOnce(): Promise<void> {
    const batch = takeBatch(readQueue());
    if (batch.length === 0) return;
    let status: number;
    try {
      status = (await post(batch)).status;
    } catch {
      return; // no answer: the queue stays for the next trigger
    }
    if (status === 429 || status >= 500) return;
    const sent = (record: ClientErrorRecord) =>
      batch.some((b) => b.at === record.at && b.kind === record.kind && b.message === record.message);
    const remaining = readQueue().filter((record) => !sent(record));
    writeQueue(remaining);
    if (remaining.length > 0) scheduleSend();
  }

  function flush(): Promise<void> {
    if (!sending) {
      sending = sendOnce()
        .catch(() => {})
        .finally(() => {
          sending = null;
        });
    }
    return sending;
  }

  async function sendNow(
    kind: ClientErrorKind,
    message: string,
    options: { at?: number; detail?: string | null; accountId?: string } = {},
  ): Promise<boolean> {
    try {
      const record = buildRecord(kind, message, options.detail ?? null, options.at, options.accountId ?? env.accountId());
      mirror(record);
      return (await post([record])).ok;
    } catch {
      return false;
    }
  }

  function stop(): void {
    if (sendTimer !== null) clearTimeout(sendTimer);
    sendTimer = null;
  }

  return { report, reportOnce, flush, sendNow, readQueue, stop };
}

/** A reporter; the page makes its one at start (app/page-context), knowing whose errors these are. */
export type ClientErrorReporter = ReturnType<typeof createClientErrorReporter>;

export interface TillRefusal {
  /** The refusal's English sentence. */
  sentence: string;
  procedure: string;
  type: "query" | "mutation";
  reachable: boolean;
  status: string;
  /** What made the till refuse, in a developer's words, when the sentence does not say it. */
  cause?: string;
}

/** A refusal made on the till that reached its caller. */
export function reportTillRefusal(reporter: Pick<ClientErrorReporter, "reportOnce">, refusal: TillRefusal): boolean {
  const reach = refusal.reachable ? "reachable" : "unreachable";
  const cause = refusal.cause ? `; cause: ${refusal.cause}` : "";
  const detail = `procedure ${refusal.procedure} (${refusal.type}); server ${reach} (${refusal.status})${cause}`;
  return reporter.reportOnce("till_refusal", refusal.sentence, detail, 600_000);
}
