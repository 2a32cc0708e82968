// Which registers' outboxes this till drains and shows, their rows across
// registers, their summed counts, and the report the server gets of them.
import type { OutboxCounts, OutboxEntry } from "../records";

export interface OutboxReport {
  unsentSales: number;
  shiftIds: string[];
}

/** The terminal's own register when it has one; else the selected one, then every register the store knows of. */
export async function outboxRegisters(
  businessId: string,
  terminalRegisterId: string | null | undefined,
  selectedRegisterId: string | null | undefined,
): Promise<string[]> {
  void [businessId, terminalRegisterId, selectedRegisterId];
  throw new Error("not built yet");
}

/** Every outbox row of those registers, oldest first. */
export async function listOutboxAcross(businessId: string, registers: readonly string[]): Promise<OutboxEntry[]> {
  void [businessId, registers];
  throw new Error("not built yet");
}

export function sumOutboxCounts(list: readonly OutboxCounts[]): OutboxCounts {
  void list;
  throw new Error("not built yet");
}

export function outboxReport(rows: readonly OutboxEntry[]): OutboxReport {
  void rows;
  throw new Error("not built yet");
}
