// Session renewal and sign-out belong to the signed-in frame; the server
// client only asks for them. Until the frame registers its own, renewal
// fails and signing out does nothing.
export interface SessionHooks {
  renew: () => Promise<boolean>;
  signOut: () => void;
}

let hooks: SessionHooks = { renew: async () => false, signOut: () => {} };
let renewing: Promise<boolean> | null = null;

export function setSessionHooks(next: SessionHooks): void {
  hooks = next;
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
