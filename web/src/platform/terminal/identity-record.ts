// The paired terminal's identity, as the till keeps it. `terminalSecret`
// signs every request of the till: it is never logged or shown.
export interface TerminalIdentity {
  terminalId: string;
  terminalSecret: string;
  businessId: string;
  businessName: string;
  registerId: string | null;
  /** The origin of the server the terminal was paired against; null when not yet known. */
  pairedServerUrl: string | null;
}

/** The headers that sign a request as this terminal. */
export function terminalHeaders(terminal: Pick<TerminalIdentity, "terminalId" | "terminalSecret">): Record<string, string> {
  return { "x-pos-terminal-id": terminal.terminalId, "x-pos-terminal-secret": terminal.terminalSecret };
}
