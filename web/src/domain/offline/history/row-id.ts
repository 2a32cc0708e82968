// The id an offline sale goes by in the till's transaction lists, where it
// sits beside the server's rows: its client request id behind a prefix no
// server id has.
const PREFIX = "offline:";

export function offlineRowId(clientRequestId: string): string {
  return `${PREFIX}${clientRequestId}`;
}

/** The client request id of an offline row; null for any other row. */
export function clientRequestIdOfRow(rowId: string): string | null {
  return rowId.startsWith(PREFIX) ? rowId.slice(PREFIX.length) : null;
}
