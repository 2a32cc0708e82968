// The page's shared objects, made once at start (main.tsx) and handed to the
// router as its context: the query cache, the server client, the session and
// the paired terminal. Here they are also joined, each by what it is made
// with: the server client's requests carry the session and the terminal, and
// renew it when the server refuses it, the query cache renews a refused session, the client error reporter names whose
// errors it sends (and hears of failed renewals), and every change of person
// clears the query cache.
import type { QueryClient } from "@tanstack/react-query";
import { createClientErrorReporter, type ClientErrorReporter } from "../platform/errors/client-errors";
import { createPageServerClient } from "../platform/server/client";
import { createQueryClient, followConnectivity } from "../platform/server/query-client";
import { sessionRenewal } from "../platform/server/session-hooks";
import { appKind } from "../platform/shell/platform";
import {
  onPersonReset,
  onRenewalFailure,
  useSessionStore,
  authorizationHeaders,
  endHeldSession,
  inWebSession,
  renewHeldSession,
  sessionAccountId,
  renewRefusedSession,
  renewalFoundServerAway,
} from "../platform/session/session-store";
import { currentTerminal, ensureTerminal } from "../platform/terminal/identity";
import { terminalHeaders } from "../platform/terminal/identity-record";
import type { Session } from "../platform/navigation/guards";
import { pageObjects, type PageObjects } from "../platform/session/page-objects";

export interface PageContext extends PageObjects {
  queryClient: QueryClient;
}

/** Who is signed in, as the route guards judge it. */
export function guardSession(session: PageContext["session"]): Session {
  const { user, sessionType } = session.getState();
  return { user, web: sessionType ? sessionType === "web" : appKind() === "web" };
}

// A paired till signs its requests with its terminal; a web session never does.
function pairedTerminalHeaders(): Record<string, string> {
  if (inWebSession()) return {};
  const paired = currentTerminal();
  return paired ? terminalHeaders(paired) : {};
}

/**
 * Who calls, on every request of the server client. It waits until the
 * stored terminal has been read: requests sent at page start would
 * otherwise leave unsigned and be refused.
 */
export async function serverRequestHeaders(): Promise<Record<string, string>> {
  if (!inWebSession()) await ensureTerminal();
  return { ...authorizationHeaders(), ...pairedTerminalHeaders() };
}

// The page's reporter says whose errors these are: the person's, else the
// access token's, and the paired till's.
function pageErrorReporter(): ClientErrorReporter {
  const errors = createClientErrorReporter({
    accountId: sessionAccountId,
    terminalHeaders: pairedTerminalHeaders,
  });
  onRenewalFailure((reason) => errors.report("session_refresh_failed", reason));
  return errors;
}

/** The page's context; call it once, at start. */
export function createPageContext(): PageContext {
  followConnectivity();
  const queryClient = createQueryClient(
    sessionRenewal({
      renew: renewHeldSession,
      signOut: endHeldSession,
      serverAway: renewalFoundServerAway,
    }),
  );
  onPersonReset(() => queryClient.clear());
  const errors = pageErrorReporter();
  return {
    queryClient,
    server: createPageServerClient({
      requestHeaders: serverRequestHeaders,
      // The offline link loads beside the request machinery, with the first call.
      loadOfflineLink: async () => (await import("../platform/session/offline-link-defaults")).pageOfflineLink(errors),
      sessionRefused: renewRefusedSession,
    }),
    session: useSessionStore,
    terminal: pageObjects.terminal,
    errors,
  };
}
