// Writing and clearing the stored terminal identity: at pairing, when the
// till follows its server to a new address, at unpairing, and when the
// database lost the row that the mirror still holds (identity.ts reads it).
import { isDesktop } from "../shell/platform";
import { deleteMirror, putMirror } from "./identity-mirror";
import type { TerminalIdentity } from "./identity-record";
import { terminalDatabase } from "./terminal-db";

export async function writeRow(identity: TerminalIdentity): Promise<void> {
  const db = await terminalDatabase();
  await db.execute(
    "INSERT INTO terminal_identity (id, terminal_id, terminal_secret, business_id, business_name, register_id, paired_at, " +
      "paired_server_url) VALUES (1, $1, $2, $3, $4, $5, $6, $7) ON CONFLICT (id) DO UPDATE SET " +
      "terminal_id = excluded.terminal_id, terminal_secret = excluded.terminal_secret, business_id = excluded.business_id, " +
      "business_name = excluded.business_name, register_id = excluded.register_id, paired_at = excluded.paired_at, " +
      "paired_server_url = excluded.paired_server_url",
    [
      identity.terminalId,
      identity.terminalSecret,
      identity.businessId,
      identity.businessName,
      identity.registerId ?? null,
      Date.now(),
      identity.pairedServerUrl ?? null,
    ],
  );
}

export async function saveIdentity(identity: TerminalIdentity): Promise<void> {
  if (!isDesktop()) return putMirror(identity);
  await writeRow(identity);
  await putMirror(identity).catch(() => undefined);
}

export async function clearIdentity(): Promise<void> {
  if (isDesktop()) {
    await terminalDatabase()
      .then((db) => db.execute("DELETE FROM terminal_identity"))
      .catch(() => undefined);
  }
  await deleteMirror().catch(() => undefined);
}
