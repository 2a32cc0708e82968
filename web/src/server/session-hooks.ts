// Session renewal and sign-out belong to the signed-in frame; the server
// client only asks for them. Until the frame registers its own, renewal
// fails and signing out does nothing.
export interface SessionHooks {
  renew: () => Promise<boolean>;
  signOut: () => void;
  /** Who is calling: the access token and, on a paired till, the terminal. */
  requestHeaders: () => Record<string, string>;
}

let hooks: SessionHooks = { renew: async () => false, signOut: () => {}, requestHeaders: () => ({}) };
let renewing: Promise<boolean> | null = null;

export function setSessionHooks(next: Omit<SessionHooks, "requestHeaders"> & Partial<SessionHooks>): void {
  hooks = { requestHeaders: () => ({}), ...next };
}

export function sessionRequestHeaders(): Record<string, string> {
  return hooks.requestHeaders();
}

/** One renewal at a time, however many calls were refused together. */
export function renewSession(): Promise<boolean> {
  renewing ??= hooks
    .renew()
    .catch(() => false)
    .finally(() => {
      renewing = null;
    });
  return renewing;
}

export async function renewOrSignOut(): Promise<void> {
  if (!(await renewSession())) hooks.signOut();
}
