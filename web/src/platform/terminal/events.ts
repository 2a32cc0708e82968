// The terminal's own history: unpairs and refused unpairs, kept in the
// offline database so that the pairing screen can say afterwards why the
// till lost its pairing. Recording never fails a caller.
import { isDesktop } from "../shell/platform";
import { terminalDatabase } from "./terminal-db";

export type TerminalEventKind = "unpaired" | "rejected_elsewhere";

export interface TerminalEvent {
  at: number;
  kind: string;
  reason: string | null;
}

export async function recordTerminalEvent(kind: TerminalEventKind | (string & {}), reason: string | null): Promise<void> {
  if (!isDesktop()) return;
  try {
    const db = await terminalDatabase();
    await db.execute("INSERT INTO terminal_events (at, kind, reason) VALUES ($1, $2, $3)", [Date.now(), kind, reason]);
  } catch {
    // The event explains; losing it must not stop what it explains.
  }
}

/** The newest events first; nothing when they cannot be read. */
export async function recentTerminalEvents(count = 5): Promise<TerminalEvent[]> {
  if (!isDesktop()) return [];
  try {
    const db = await terminalDatabase();
    const rows = await db.select<{ at: number; kind: string; reason: string | null }>(
      "SELECT at, kind, reason FROM terminal_events ORDER BY at DESC, id DESC LIMIT $1",
      [Math.max(0, Math.floor(count))],
    );
    return rows.map((row) => ({ at: Number(row.at), kind: String(row.kind), reason: row.reason ?? null }));
  } catch {
    return [];
  }
}
