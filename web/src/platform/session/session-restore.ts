// Confirms a stored session with the server: `auth.me` gives the person's
// record as it is now; a refusal goes through the refusal machine (one
// renewal, one more try); anything else asks again a little later.
import { useEffect } from "react";
import { errorCode } from "../../domain/lib/call-error";
import { sessionRefusalMachine } from "./refusal-machine";
import { usePage, type PageObjects } from "./page-objects";
import { readSessionUser } from "./session-store";

export const RESTORE_RETRY_MS = 5000;

export interface RestoreEnvironment {
  session: PageObjects["session"];
  errors: Pick<PageObjects["errors"], "report" | "reportOnce">;
  me(): Promise<unknown>;
  now(): number;
}

/** Starts a restore; the answer stops it, after which late outcomes are dropped. */
export function startSessionRestore(env: RestoreEnvironment): () => void {
  let live = true;
  let retry: ReturnType<typeof setTimeout> | null = null;
  const store = env.session.getState;

  const machine = sessionRefusalMachine({
    renew: () => store().renewSession(),
    askAgain: () => void ask(),
    end: (reason) => {
      env.errors.report("session_restore_rejected", reason);
      store().clearAuth();
    },
  });

  async function ask(): Promise<void> {
    if (!live || !store().token) return;
    try {
      const answer = await env.me();
      if (!live) return;
      const user = readSessionUser(answer);
      const held = store();
      if (!user || !held.token) throw new Error("The server's answer named nobody.");
      held.setAuth(held.token, user, held.refreshToken, held.sessionType ?? "terminal");
      machine.confirmed();
    } catch (error) {
      if (!live) return;
      const code = errorCode(error);
      if (code === "UNAUTHORIZED" || code === "FORBIDDEN") machine.refused(env.now(), code);
      else retry = setTimeout(() => void ask(), RESTORE_RETRY_MS);
    }
  }

  const { token, user } = store();
  if (token && !user) {
    env.errors.reportOnce("session_without_user", "signed in with no user loaded; restoring the session", null, Number.MAX_SAFE_INTEGER);
  }
  void ask();
  return () => {
    live = false;
    machine.dispose();
    if (retry !== null) clearTimeout(retry);
  };
}

export function useSessionRestore(active: boolean): void {
  const { server, session, errors } = usePage();
  useEffect(
    () => (active ? startSessionRestore({ session, errors, me: () => server.auth.me.query(), now: () => Date.now() }) : undefined),
    [active, server, session, errors],
  );
}
