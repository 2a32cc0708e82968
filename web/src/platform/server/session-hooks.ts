// What the server's callers ask of the session without depending on it:
// renewing a refused session, and signing out when the server refuses that
// too. The page's context makes one from the page's session and hands it to
// the query cache.
export interface SessionHooks {
  renew: () => Promise<boolean>;
  signOut: () => void;
  /** The renewal that just failed got no answer: the server is away, the session may still be good. */
  serverAway?: () => boolean;
}

export interface SessionRenewal {
  /** One renewal at a time, however many calls were refused together; a failed one answers false. */
  renew(): Promise<boolean>;
  /** Renews; signs out only when the renewal failed with the server answering. */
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
      // With the server away the cashier stays signed in: the renewal timer
      // and the next refusal once it is back try again.
      if (!(await renew()) && !hooks.serverAway?.()) hooks.signOut();
    },
  };
}
