// The page's shared objects, made once at start (main.tsx) and handed to the
// router as its context: the query cache, the server client, the session and
// the paired terminal. Here they are also joined: the server client's
// requests carry the session and the terminal, renewal reads the terminal,
// the client error reporter names whose errors it sends, and every change of
// person clears the query cache.
import type { QueryClient } from "@tanstack/react-query";
import { createClientErrorReporter, replaceClientErrorReporter } from "../errors/client-errors";
import { setSessionHooks } from "../server/session-hooks";
import { appKind } from "../shell/platform";
import { setSessionQueryCache, setTerminalSource, useSessionStore, authorizationHeaders } from "../session/session-store";
import { readTokenPayload } from "../session/token";
import { currentTerminal, ensureTerminal, loadTerminalIdentity } from "../terminal/identity";
import { terminalHeaders } from "../terminal/identity-record";
import type { Session } from "../navigation/guards";
import { pageObjects, type PageObjects } from "../session/page-objects";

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
  if (useSessionStore.getState().sessionType === "web") return {};
  const paired = currentTerminal();
  return paired ? terminalHeaders(paired) : {};
}

// The server client's requests wait until the stored terminal has been read:
// those sent at page start would otherwise leave unsigned and be refused.
async function serverRequestHeaders(): Promise<Record<string, string>> {
  if (useSessionStore.getState().sessionType !== "web") await ensureTerminal();
  return { ...authorizationHeaders(), ...pairedTerminalHeaders() };
}

function joinSession(queryClient: QueryClient): void {
  setSessionHooks({
    renew: () => useSessionStore.getState().renewSession(),
    signOut: () => useSessionStore.getState().clearAuth(),
    requestHeaders: serverRequestHeaders,
  });
  setTerminalSource(async () => {
    const identity = await loadTerminalIdentity();
    return identity ? { terminalId: identity.terminalId, terminalSecret: identity.terminalSecret } : null;
  });
  setSessionQueryCache(queryClient);
  replaceClientErrorReporter(
    createClientErrorReporter({
      accountId: () => {
        const { user, token } = useSessionStore.getState();
        return user?.id ?? readTokenPayload(token)?.sub;
      },
      terminalHeaders: pairedTerminalHeaders,
    }),
  );
}

/** The page's context; call it once, at start. */
export function createPageContext(queryClient: QueryClient): PageContext {
  joinSession(queryClient);
  return { queryClient, ...pageObjects };
}
