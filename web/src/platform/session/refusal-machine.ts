// What the signed-in frame does when the server refuses the restored session:
// one renewal, then one more look at who is signed in; a second refusal after
// a renewal ends the session rather than renewing in a loop.

export type RefusalState = "idle" | "renewing" | "renewed";

export interface RefusalActions {
  renew(): Promise<boolean>;
  /** Ask `auth.me` again with the renewed token. */
  askAgain(): void;
  end(reason: string): void;
}

export interface RefusalMachine {
  state(): RefusalState;
  refused(at: number, code: string): void;
  /** `auth.me` answered: back to idle. */
  confirmed(): void;
  /** The frame went away: later outcomes are dropped. */
  dispose(): void;
}

export function sessionRefusalMachine(actions: RefusalActions): RefusalMachine {
  let state: RefusalState = "idle";
  let startedAt = 0;
  let disposed = false;

  function refused(at: number, code: string): void {
    if (disposed) return;
    if (state === "renewing") return;
    if (state === "renewed") {
      if (at <= startedAt) return;
      state = "idle";
      actions.end(`the session was refused again (${code}) after it was renewed`);
      return;
    }
    state = "renewing";
    startedAt = at;
    void actions
      .renew()
      .catch(() => false)
      .then((renewed) => {
        if (disposed) return;
        if (renewed) {
          state = "renewed";
          actions.askAgain();
        } else {
          state = "idle";
          actions.end(`the session was refused (${code}) and could not be renewed`);
        }
      });
  }

  return {
    state: () => state,
    refused,
    confirmed: () => {
      if (!disposed) state = "idle";
    },
    dispose: () => {
      disposed = true;
    },
  };
}
