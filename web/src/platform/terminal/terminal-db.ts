// The identity records' handle on the offline database: opened once per page
// load, on first use. A first open that fails keeps failing the same way until
// the page loads again, so the identity is never read from a half-open state.
import { load, type SqlDatabase } from "../../domain/offline/sql";

let opening: Promise<SqlDatabase> | null = null;

export function terminalDatabase(): Promise<SqlDatabase> {
  opening ??= load();
  return opening;
}
