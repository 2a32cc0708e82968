// Which registers' outboxes this till drains and shows, their rows across
// registers, their summed counts, and the report the server gets of them.
import type { OutboxCounts, OutboxEntry } from "../records";
import { offlineStore } from "../store";
import { readQueuedSale } from "./queued";

export interface OutboxReport {
  unsentSales: number;
  shiftIds: string[];
}

/**
 * The terminal's own register when it has one. A till without one (chosen
 * at each sign-in) drains the selected register first, then every register
 * of the business it still holds rows or history of, so that no row waits
 * for its register to be chosen again.
 */
export async function outboxRegisters(
  businessId: string,
  terminalRegisterId: string | null | undefined,
  selectedRegisterId: string | null | undefined,
): Promise<string[]> {
  if (terminalRegisterId) return [terminalRegisterId];
  const known = await (await offlineStore()).listOutboxRegisters(businessId);
  return [...new Set([selectedRegisterId, ...known].filter((id): id is string => typeof id === "string" && id !== ""))];
}

/** Every outbox row of those registers, oldest first. */
export async function listOutboxAcross(businessId: string, registers: readonly string[]): Promise<OutboxEntry[]> {
  const store = await offlineStore();
  const lists = await Promise.all(registers.map((registerId) => store.listOutbox(businessId, registerId)));
  return lists.flat().sort((a, b) => a.rungAt - b.rungAt);
}

/** The counts of several registers, summed; the oldest of all of them. */
export function sumOutboxCounts(list: readonly OutboxCounts[]): OutboxCounts {
  const oldest = list.map((counts) => counts.oldestRungAt).filter((at): at is number => at !== null);
  return {
    pending: list.reduce((sum, counts) => sum + counts.pending, 0),
    blocked: list.reduce((sum, counts) => sum + counts.blocked, 0),
    oldestRungAt: oldest.length ? Math.min(...oldest) : null,
  };
}

/** How many rows are unsent and in which shifts; an unreadable payload counts but names no shift. */
export function outboxReport(rows: readonly OutboxEntry[]): OutboxReport {
  const shifts = new Set<string>();
  for (const row of rows) {
    const shiftId = readQueuedSale(row.payload)?.shiftId;
    if (typeof shiftId === "string" && shiftId !== "") shifts.add(shiftId);
  }
  return { unsentSales: rows.length, shiftIds: [...shifts].sort() };
}
