// What the update screens say about a status: its outcome and tone, the
// status and detail lines, the failure text, and the texts of what blocks an
// install or a revert. Pure rules over the status; the words are the "pos"
// dictionary's "update"/"updates" entries.
import type { TFunction } from "i18next";
import type { BlockReason, PhaseKind, TillBusy, UpdatePhase, UpdateStatus } from "../../domain/update/update-status";

export type Outcome = Exclude<PhaseKind, "failed"> | "failed" | "unchanged" | "restored";
export type Tone = "muted" | "primary" | "success" | "destructive" | "warning";

type T = TFunction<"pos">;

export function outcomeOf(phase: UpdatePhase): Outcome {
  if (phase.kind !== "failed") return phase.kind;
  if (phase.restored) return "restored";
  return phase.reason === "revert_failed" ? "failed" : "unchanged";
}

const TONES: Record<Outcome, Tone> = {
  idle: "muted",
  checking: "muted",
  downloading: "primary",
  backing_up: "primary",
  ready: "primary",
  installing: "primary",
  restarting: "primary",
  done: "success",
  failed: "destructive",
  unchanged: "warning",
  restored: "warning",
};

export const toneOf = (outcome: Outcome): Tone => TONES[outcome];

export const isSettled = (outcome: Outcome): boolean => outcome === "done" || outcome === "unchanged" || outcome === "restored";

export function isBusyPhase(phase: UpdatePhase): boolean {
  return ["checking", "downloading", "backing_up", "installing", "restarting"].includes(phase.kind);
}

export function isCheckFailure(phase: UpdatePhase): boolean {
  return phase.kind === "failed" && phase.reason === "check_failed";
}

export function statusLine(t: T, snapshot: UpdateStatus, lastCheckedAt: number | null): string {
  const phase = snapshot.state;
  const version = snapshot.current;
  switch (phase.kind) {
    case "idle":
      return t(lastCheckedAt !== null ? "updates.state.idleChecked" : "updates.state.idleNever");
    case "downloading":
    case "installing":
    case "done":
      return t(`updates.state.${phase.kind}`, { version: phase.version });
    case "failed":
      if (phase.reason === "check_failed") return t("updates.state.checkFailed");
      if (phase.restored) return t("updates.state.restored", { version });
      if (phase.reason === "revert_failed") return t("updates.state.failed");
      return t("updates.state.unchanged", { version });
    default:
      return t(`updates.state.${phase.kind}`);
  }
}

export function detailLine(t: T, snapshot: UpdateStatus): string | null {
  const phase = snapshot.state;
  switch (phase.kind) {
    case "downloading":
    case "backing_up":
    case "installing":
    case "restarting":
      return t(`updates.detail.${phase.kind}`);
    case "ready":
      return t("updates.detail.ready", { version: phase.version });
    case "failed":
      return phase.reason === "revert_failed" && !phase.restored ? t("updates.detail.failed", { version: snapshot.current }) : null;
    default:
      return null;
  }
}

const REVERTED_TO = ["first_start_failed", "migration_failed", "start_failed"];
const OWN_TEXT = ["download_failed", "signature_invalid", "backup_failed", "install_failed", "revert_failed"];

export function failureText(t: T, reason: string, current: string, restored: boolean): string {
  if (REVERTED_TO.includes(reason) || (reason === "install_failed" && restored)) {
    return t("updates.failure.first_start_failed", { version: current });
  }
  if (OWN_TEXT.includes(reason)) return t(`updates.failure.${reason}`, { version: current });
  return t("updates.failure.unknown");
}

export function blockedTexts(
  t: T,
  reasons: readonly BlockReason[],
  versions: { previous?: string | null; minimum?: string | null } = {},
): string[] {
  return reasons.map((reason) =>
    reason === "below_minimum"
      ? t("updates.blocked.below_minimum", { version: versions.previous ?? "", minimum: versions.minimum ?? "" })
      : t(`updates.blocked.${reason}`),
  );
}

/** The till's list as it stands now: a sale or payment finished since drops out at once. */
export function filterBlocked(blocked: readonly BlockReason[] | null | undefined, busy: TillBusy): BlockReason[] {
  return (blocked ?? []).filter((reason) => (reason !== "sale_open" || busy.saleOpen) && (reason !== "payment_open" || busy.paymentOpen));
}

/** The percent a ring shows for downloading and backing up, else none. */
export function shownPercent(phase: UpdatePhase): number | null {
  if (phase.kind !== "downloading" && phase.kind !== "backing_up") return null;
  return Math.min(100, Math.max(0, Math.round(phase.pct)));
}
