// The page's way to the till's safe update: one operation per update
// command, and the subscription to "tivra://update-state" that also asks for
// the status once listening, so that no change in between is missed. Built
// only inside the desktop shell; a browser has no client.
import { callCommand } from "../../platform/shell/commands";
import { lazyModule } from "../../platform/shell/lazy";
import {
  readRevertRecord,
  readUpdateStatus,
  type BlockReason,
  type InstallAnswer,
  type RevertAnswer,
  type RevertRecord,
  type TillBusy,
  type UpdateStatus,
} from "../../domain/update/update-status";

export const UPDATE_STATE_EVENT = "tivra://update-state";

const loadEvents = lazyModule(() => import("../../platform/shell/events"));

export interface UpdateClient {
  status(): Promise<UpdateStatus | null>;
  start(): Promise<void>;
  installNow(busy: TillBusy): Promise<InstallAnswer>;
  later(): Promise<void>;
  revert(request: { confirmed: boolean; minimumVersion: string | null }): Promise<RevertAnswer>;
  openRecovery(): Promise<{ ok: boolean }>;
  pendingRevert(): Promise<RevertRecord | null>;
  ackRevert(at: string): Promise<boolean>;
  /** Answers the function that stops listening; rejects when listening or the first status fails. */
  subscribe(callback: (status: UpdateStatus) => void): Promise<() => void>;
}

function blockedOf(answer: { blocked?: string[] }): BlockReason[] {
  return (answer.blocked ?? []) as BlockReason[];
}

export function createShellUpdateClient(): UpdateClient {
  const status = async () => readUpdateStatus(await callCommand("update_status"));
  return {
    status,
    start: async () => {
      await callCommand("update_start");
    },
    installNow: async (busy) => {
      const answer = await callCommand("update_install_now", { busy });
      return answer.ok ? { ok: true } : { ok: false, blocked: blockedOf(answer) };
    },
    later: async () => {
      await callCommand("update_later");
    },
    revert: async (request) => {
      const answer = await callCommand("update_revert", { request });
      if (answer.ok) return { ok: true };
      return answer.failed ? { ok: false, failed: answer.failed } : { ok: false, blocked: blockedOf(answer) };
    },
    openRecovery: async () => ({ ok: (await callCommand("update_open_recovery")).ok === true }),
    pendingRevert: async () => readRevertRecord(await callCommand("update_pending_revert")),
    ackRevert: (at) => callCommand("update_ack_revert", { at }),
    async subscribe(callback) {
      const { listenShellEvent } = await loadEvents();
      const stop = await listenShellEvent(UPDATE_STATE_EVENT, (payload) => {
        const next = readUpdateStatus(payload);
        if (next) callback(next);
      });
      try {
        const first = await status();
        if (first) callback(first);
      } catch (error) {
        stop();
        throw error;
      }
      return stop;
    },
  };
}
