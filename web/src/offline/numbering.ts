// The register's offline receipt numbering as the server hands it out: the
// day's band and where the series stands. Merging never moves a series
// backwards: a number the till already used offline stays used.
import type { OfflineNumbering } from "../../../contract/server";
import type { NumberState } from "./records";
import { offlineStore } from "./store";

/** The key the till's number state is kept under: its own register, else its terminal id. */
export function numberStateKey(terminal: { registerId: string | null; terminalId: string } | null): string | null {
  if (!terminal) return null;
  return terminal.registerId || terminal.terminalId || null;
}

/** Stores the server's numbering; null when it sent no day, band or next sequence. */
export async function applyServerNumbering(
  businessId: string,
  registerKey: string,
  numbering: Partial<OfflineNumbering> | null | undefined,
  now: number,
): Promise<NumberState | null> {
  const day = numbering?.day;
  if (typeof day !== "string" || day === "") return null;
  const band = numbering?.band;
  const next = numbering?.nextSequence;
  if (typeof band !== "number" || typeof next !== "number") return null;
  const store = await offlineStore();
  const stored = await store.getNumberState(businessId, registerKey, day);
  const state: NumberState = {
    businessId,
    registerId: registerKey,
    day,
    band,
    nextSeq: stored && stored.band === band ? Math.max(next, stored.nextSeq) : next,
    updatedAt: now,
    timeZone: typeof numbering?.timeZone === "string" ? numbering.timeZone : null,
    offlineSelling: typeof numbering?.offlineSelling === "boolean" ? numbering.offlineSelling : null,
  };
  await store.putNumberState(state);
  return state;
}
