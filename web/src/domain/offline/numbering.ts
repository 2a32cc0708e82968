// The register's offline receipt numbering: the band the server hands out,
// where the day's series stands, and the minting of the next number. Merging
// never moves a series backwards: a number the till already used offline
// stays used.
//
// Minting runs one at a time (within the page and across the till's tabs),
// so that two payments fired at once never read the same `next_seq`.
import type { OfflineNumbering } from "../../../../contract/server";
import type { NumberState } from "./records";
import { getReceiptContextCached } from "./settings-caches";
import { offlineStore } from "./store";

/** Each band holds this many numbers a day. */
export const BAND_SIZE = 100_000;

export const NO_NUMBER_RANGE = "This till has no number range of its own, so it cannot ring sales while offline.";
export const OFFLINE_SELLING_NOT_TOLD =
  "This till has not received the offline-selling setting yet, so it cannot ring sales while offline. Reconnect once to receive it.";
export const OFFLINE_SELLING_SWITCHED_OFF =
  "Offline selling is switched off for this business, so this till cannot ring sales until the connection returns.";
export const NUMBER_RANGE_USED_UP =
  "This till has used every receipt number in its range for today. It cannot ring another sale until tomorrow.";

export type OfflineSellingReadiness = "ok" | "notSetUp" | "notTold" | "switchedOff" | "bandFull" | "registerNotSetUp";

/** The key the till's number state is kept under: its own register, else its terminal id. */
export function numberStateKey(terminal: { registerId: string | null; terminalId: string } | null): string | null {
  if (!terminal) return null;
  return terminal.registerId || terminal.terminalId || null;
}

/** A day as the number state keys it: eight digits, whatever separators the server wrote. */
export function dayKey(day: string): string {
  return day.replace(/-/g, "");
}

/** The business day of `now` in `timeZone`, as eight digits (year, month, day). */
export function businessDay(now: number, timeZone: string): string {
  const text = new Intl.DateTimeFormat("en-CA", { timeZone, year: "numeric", month: "2-digit", day: "2-digit" }).format(now);
  return dayKey(text);
}

export function bandFirst(band: number): number {
  return band * BAND_SIZE;
}

export function bandLast(band: number): number {
  return band * BAND_SIZE + BAND_SIZE - 1;
}

export function offlineReceiptNumber(day: string, sequence: number): string {
  return `POS-${day}-${String(sequence).padStart(5, "0")}`;
}

/** Stores the server's numbering; null when it sent no day, band or next sequence. */
export async function applyServerNumbering(
  businessId: string,
  registerKey: string,
  numbering: Partial<OfflineNumbering> | null | undefined,
  now: number,
): Promise<NumberState | null> {
  const sent = numbering?.day;
  if (typeof sent !== "string" || sent === "") return null;
  const band = numbering?.band;
  const next = numbering?.nextSequence;
  if (typeof band !== "number" || typeof next !== "number") return null;
  const day = dayKey(sent);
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

/** A number to hand out and the state that records it as used. */
export interface MintedNumber {
  transactionNumber: string;
  state: NumberState;
}

function dayIn(now: number, timeZone: string): string | null {
  try {
    return businessDay(now, timeZone);
  } catch {
    // A zone the clock does not know gives no business day.
    return null;
  }
}

type Standing =
  { kind: "notSetUp" | "notTold" | "switchedOff" } | { kind: "ready"; current: NumberState; today: string; todays: NumberState | null };

/** Where the register's series stands today, or why it cannot number a sale. */
async function standing(businessId: string, registerKey: string, now: number): Promise<Standing> {
  const store = await offlineStore();
  const current = await store.getCurrentNumberState(businessId, registerKey);
  const today = current?.timeZone ? dayIn(now, current.timeZone) : null;
  if (!current || today === null) return { kind: "notSetUp" };
  if (current.offlineSelling === null) return { kind: "notTold" };
  if (!current.offlineSelling) return { kind: "switchedOff" };
  const todays = current.day === today ? current : await store.getNumberState(businessId, registerKey, today);
  return { kind: "ready", current, today, todays };
}

const REFUSALS = { notSetUp: NO_NUMBER_RANGE, notTold: OFFLINE_SELLING_NOT_TOLD, switchedOff: OFFLINE_SELLING_SWITCHED_OFF };

/** The day's next sequence of the current band: what today's row holds of it, at least the band's first. */
function candidateOf(current: NumberState, todays: NumberState | null): number {
  const first = bandFirst(current.band);
  return Math.max(todays && todays.band === current.band ? todays.nextSeq : first, first);
}

/** The next number from the stored states, without storing it; raises the numbering refusals. */
export async function nextOfflineNumber(businessId: string, registerKey: string, now: number): Promise<MintedNumber> {
  const found = await standing(businessId, registerKey, now);
  if (found.kind !== "ready") throw new Error(REFUSALS[found.kind]);
  const { current, today } = found;
  const candidate = candidateOf(current, found.todays);
  if (candidate > bandLast(current.band)) throw new Error(NUMBER_RANGE_USED_UP);
  return {
    transactionNumber: offlineReceiptNumber(today, candidate),
    state: {
      businessId,
      registerId: registerKey,
      day: today,
      band: current.band,
      nextSeq: candidate + 1,
      updatedAt: now,
      timeZone: current.timeZone,
      offlineSelling: current.offlineSelling,
    },
  };
}

const NUMBERING_LOCK = "tivra.offline-numbering";
let queue: Promise<unknown> = Promise.resolve();

/**
 * Runs `work` while no other minting runs: one at a time within the page,
 * and under the browser's lock across the till's tabs where it has one.
 */
export function withNumberingLock<T>(work: () => Promise<T>): Promise<T> {
  const locks = typeof navigator === "undefined" ? undefined : navigator.locks;
  const exclusive = (): Promise<T> => (locks ? (locks.request(NUMBERING_LOCK, work) as Promise<T>) : work());
  const turn = queue.then(exclusive, exclusive);
  queue = turn.catch(() => undefined);
  return turn;
}

/** Mints and stores the register's next offline receipt number. */
export function mintOfflineNumber(businessId: string, registerKey: string, now: number): Promise<string> {
  return withNumberingLock(async () => {
    const minted = await nextOfflineNumber(businessId, registerKey, now);
    await (await offlineStore()).putNumberState(minted.state);
    return minted.transactionNumber;
  });
}

/** Whether this till can ring a sale offline now, and if not, why. */
export async function offlineSellingReadiness(
  businessId: string,
  registerKey: string,
  receiptRegisterId: string,
  now: number,
): Promise<OfflineSellingReadiness> {
  const found = await standing(businessId, registerKey, now);
  if (found.kind !== "ready") return found.kind;
  if (candidateOf(found.current, found.todays) > bandLast(found.current.band)) return "bandFull";
  return (await getReceiptContextCached(businessId, receiptRegisterId)) ? "ok" : "registerNotSetUp";
}
