// Session renewal and sign-out belong to the signed-in frame; the server
// client only asks for them. Until the frame registers its own, renewal
// fails and signing out does nothing.
export interface SessionHooks {
  renew: () => Promise<boolean>;
  signOut: () => void;
  /**
   * Who is calling: the access token and, on a paired till, the terminal.
   * A request waits for the stored terminal to be read, so that one sent
   * at page start is signed like every later one.
   */
  requestHeaders: () => Promise<Record<string, string>>;
}

const anonymous = async () => ({});
let hooks: SessionHooks = { renew: async () => false, signOut: () => {}, requestHeaders: anonymous };
let renewing: Promise<boolean> | null = null;

export function setSessionHooks(next: Omit<SessionHooks, "requestHeaders"> & Partial<SessionHooks>): void {
  hooks = { requestHeaders: anonymous, ...next };
}

export function sessionRequestHeaders(): Promise<Record<string, string>> {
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
