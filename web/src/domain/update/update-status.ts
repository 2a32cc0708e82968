// The till's safe-update records as the page receives them: the phase with
// its kind, the snapshot sent with "tivra://update-state", and the answers of
// the install and revert commands. Anything the till sends that does not
// read as a status is dropped rather than shown half-read.

export type BlockReason = "sale_open" | "payment_open" | "printing" | "outbox_unsent" | "below_minimum" | "no_previous" | "parked_sales";

export type UpdateFailure =
  | "check_failed"
  | "download_failed"
  | "signature_invalid"
  | "backup_failed"
  | "install_failed"
  | "first_start_failed"
  | "migration_failed"
  | "start_failed"
  | "revert_failed";

export type UpdatePhase =
  | { kind: "idle" }
  | { kind: "checking" }
  | { kind: "downloading"; version: string; pct: number; bytes: number; totalBytes: number | null }
  | { kind: "backing_up"; version: string; pct: number }
  | { kind: "ready"; version: string; notes: string | null; needsConfirm: boolean; blocked: BlockReason[] | null }
  | { kind: "installing"; version: string }
  | { kind: "restarting"; version: string }
  | { kind: "done"; version: string }
  | { kind: "failed"; reason: UpdateFailure | (string & {}); detail: string | null; restored: boolean };

export type PhaseKind = UpdatePhase["kind"];

export interface UpdateStatus {
  state: UpdatePhase;
  current: string;
  previous: { version: string; savedAt: string } | null;
  minimumVersion: string | null;
  skipped: { version: string; reason: string } | null;
}

export interface TillBusy {
  saleOpen: boolean;
  paymentOpen: boolean;
}

export type InstallAnswer = { ok: true } | { ok: false; blocked: BlockReason[] };
export type RevertAnswer = { ok: true } | { ok: false; blocked: BlockReason[] } | { ok: false; failed: UpdateFailure | (string & {}) };

export interface RevertRecord {
  by: string;
  verifier: string | null;
  from: string | null;
  to: string;
  at: string;
}

const KINDS: readonly PhaseKind[] = [
  "idle",
  "checking",
  "downloading",
  "backing_up",
  "ready",
  "installing",
  "restarting",
  "done",
  "failed",
];

type Fields = Record<string, unknown>;

const isObject = (value: unknown): value is Fields => typeof value === "object" && value !== null && !Array.isArray(value);
const text = (value: unknown): string | null => (typeof value === "string" ? value : null);
const count = (value: unknown): number => (typeof value === "number" && Number.isFinite(value) ? value : 0);

function readVersioned(fields: Fields, name: string): { version: string; [key: string]: string } | null {
  const value = fields[name];
  if (!isObject(value) || typeof value.version !== "string") return null;
  return Object.fromEntries(Object.entries(value).map(([key, field]) => [key, String(field ?? "")])) as {
    version: string;
  };
}

function readBlocked(value: unknown): BlockReason[] | null {
  return Array.isArray(value) ? (value.filter((reason) => typeof reason === "string") as BlockReason[]) : null;
}

export function readPhase(value: unknown): UpdatePhase | null {
  if (!isObject(value) || !KINDS.includes(value.kind as PhaseKind)) return null;
  const kind = value.kind as PhaseKind;
  if (kind === "idle" || kind === "checking") return { kind };
  if (kind === "failed") {
    return { kind, reason: text(value.reason) ?? "", detail: text(value.detail), restored: value.restored === true };
  }
  const version = text(value.version) ?? "";
  switch (kind) {
    case "downloading":
      return {
        kind,
        version,
        pct: count(value.pct),
        bytes: count(value.bytes),
        totalBytes: typeof value.totalBytes === "number" ? value.totalBytes : null,
      };
    case "backing_up":
      return { kind, version, pct: count(value.pct) };
    case "ready":
      return { kind, version, notes: text(value.notes), needsConfirm: value.needsConfirm === true, blocked: readBlocked(value.blocked) };
    default:
      return { kind, version };
  }
}

export function readUpdateStatus(value: unknown): UpdateStatus | null {
  if (!isObject(value)) return null;
  const state = readPhase(value.state);
  if (!state) return null;
  const previous = readVersioned(value, "previous");
  const skipped = readVersioned(value, "skipped");
  return {
    state,
    current: text(value.current) ?? "",
    previous: previous ? { version: previous.version, savedAt: previous.savedAt ?? "" } : null,
    minimumVersion: text(value.minimumVersion),
    skipped: skipped ? { version: skipped.version, reason: skipped.reason ?? "" } : null,
  };
}

export function readRevertRecord(value: unknown): RevertRecord | null {
  if (!isObject(value) || typeof value.at !== "string") return null;
  return { by: text(value.by) ?? "", verifier: text(value.verifier), from: text(value.from), to: text(value.to) ?? "", at: value.at };
}
