// The faults and scripted answers a test can ask for through the control API,
// and the log of what the server was sent.
import type { KitchenDisplaySettings } from "../../../contract/server.js";

export type ErrorCodeText =
  | "BAD_REQUEST"
  | "UNAUTHORIZED"
  | "FORBIDDEN"
  | "NOT_FOUND"
  | "CONFLICT"
  | "PRECONDITION_FAILED"
  | "UNPROCESSABLE_CONTENT"
  | "TOO_MANY_REQUESTS"
  | "INTERNAL_SERVER_ERROR"
  | "TIMEOUT"
  | "METHOD_NOT_SUPPORTED"
  | "PAYLOAD_TOO_LARGE"
  | "NOT_IMPLEMENTED"
  | "BAD_GATEWAY"
  | "SERVICE_UNAVAILABLE"
  | "GATEWAY_TIMEOUT"
  | "PARSE_ERROR"
  | "CLIENT_CLOSED_REQUEST";

export interface ScriptedError {
  code: ErrorCodeText;
  message: string;
  domainCode?: string;
  domainParams?: Record<string, unknown>;
}

/** One scripted answer. With neither `result` nor `error` it only delays the real answer. */
export interface Script {
  procedure: string;
  /** For procedures the server does not have: how the page calls it. */
  kind: "query" | "mutation";
  result?: unknown;
  error?: ScriptedError;
  delayMs: number;
  /** How many calls it answers; null for every call until cleared. */
  times: number | null;
}

export type DownMode = "reset" | "503";

/** The faults the replay of a till's queued sales and drawer movements can be given. */
export interface ReplayFaults {
  /** Replays still to fail with a 500 before the server looks at them. */
  failNext: number;
  /** Replays still to be booked and then answered only with a gateway time-out. */
  answersLost: number;
  /** The refusal the next replays get, while `times` lasts. */
  refuse: { code: ErrorCodeText; message: string; times: number } | null;
  /** Every replay (not a carry) is told that its shift has closed. */
  shiftClosed: boolean;
}

export interface LogEntry {
  at: string;
  method: string;
  path: string;
  procedures: string[];
  headers: Record<string, string>;
  input: unknown;
  status: number | null;
}

/** Headers and input keys whose values the log never holds. */
const secretHeaders = new Set(["authorization", "x-pos-terminal-secret", "cookie"]);
const secretKeys = new Set([
  "pin",
  "supervisorPin",
  "password",
  "newPassword",
  "refreshToken",
  "accessToken",
  "terminalSecret",
  "challengeSession",
  "code",
]);

export function redactHeaders(headers: Record<string, string | string[] | undefined>): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [name, value] of Object.entries(headers)) {
    if (value === undefined) continue;
    out[name] = secretHeaders.has(name) ? "[redacted]" : Array.isArray(value) ? value.join(", ") : value;
  }
  return out;
}

export function redactInput(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(redactInput);
  if (value === null || typeof value !== "object") return value;
  const out: Record<string, unknown> = {};
  for (const [key, inner] of Object.entries(value)) {
    out[key] = secretKeys.has(key) ? "[redacted]" : redactInput(inner);
  }
  return out;
}

export const logLimit = 1000;

export class Knobs {
  scripts: Script[] = [];
  delayMs = 0;
  down: DownMode | null = null;
  updateHeader: string | null = null;
  refuseVersion = false;
  /** Terminal ids refused as unknown; "*" refuses every terminal. */
  refusedTerminals = new Set<string>();
  /** How a refused terminal is told: per call in the batch, or an HTTP 401 for the whole request. */
  refuseTerminalAs: "call" | "http401" = "call";
  clientErrorStatus: number | null = null;
  /** How many payments are still to be taken and then answered only with a gateway time-out. */
  paymentAnswersLost = 0;
  replay: ReplayFaults = { failNext: 0, answersLost: 0, refuse: null, shiftClosed: false };
  /** Longer request addresses answer 414, as common web servers and proxies do. */
  maxAddressLength = 8192;
  /** What the kitchen screen's settings answer differently from each business's own. */
  kitchenSettings: Partial<KitchenDisplaySettings> = {};
  log: LogEntry[] = [];
  clientErrors: unknown[] = [];
  /** The modules a business has on instead of its own, by business id. */
  modules = new Map<string, string[]>();
  /** Waste of these variants is refused, with the message given. */
  refusedWaste = new Map<string, string>();
  /** The back office's open counts instead of the demo business's own. */
  backOfficeCounts: { openShortfalls?: number; postingFailures?: number } = {};

  reset(): void {
    Object.assign(this, new Knobs());
  }

  addScript(script: Script): void {
    this.scripts.push(script);
  }

  /** The script that answers this call, if any, counting the call against it. */
  takeScript(procedure: string): Script | null {
    const index = this.scripts.findIndex((s) => s.procedure === procedure);
    if (index < 0) return null;
    const script = this.scripts[index]!;
    if (script.times !== null && --script.times <= 0) this.scripts.splice(index, 1);
    return script;
  }

  terminalRefused(terminalId: string | undefined): boolean {
    if (this.refusedTerminals.has("*")) return true;
    return terminalId !== undefined && this.refusedTerminals.has(terminalId);
  }

  record(entry: LogEntry): void {
    this.log.push(entry);
    if (this.log.length > logLimit) this.log.splice(0, this.log.length - logLimit);
  }
}
