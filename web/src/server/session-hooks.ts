// What the server's callers ask of the session without depending on it:
// renewing a refused session, and signing out when that fails. The page's
// context makes one from the page's session and hands it to the query cache.
export interface SessionHooks {
  renew: () => Promise<boolean>;
  signOut: () => void;
}

export interface SessionRenewal {
  /** One renewal at a time, however many calls were refused together; a failed one answers false. */
  renew(): Promise<boolean>;
  renewOrSignOut(): Promise<void>;
}

export function sessionRenewal(hooks: SessionHooks): SessionRenewal {
  let renewing: Promise<boolean> | null = null;
  const renew = () =>
    (renewing ??= hooks
      .renew()
      .catch(() => false)
      .finally(() => {
        renewing = null;
      }));
  return {
    renew,
    async renewOrSignOut() {
      if (!(await renew())) hooks.signOut();
    },
  };
}
