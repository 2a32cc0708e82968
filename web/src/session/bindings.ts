// Hands the session to the modules that only ask for it: the route guards
// (who is signed in), the server client (renew, sign out), the client error
// reporter (whose errors these are) and renewal (the paired terminal).
// Imported for its effect by the signed-in frame and the root of the page,
// so it is in place before the first route guard runs.
import { createClientErrorReporter, replaceClientErrorReporter } from "../errors/client-errors";
import { setSessionSource } from "../navigation/session";
import { setSessionHooks } from "../server/session-hooks";
import { appKind } from "../shell/platform";
import { currentTerminal, ensureTerminal, loadTerminalIdentity } from "../terminal/identity";
import { terminalHeaders } from "../terminal/identity-record";
import { authorizationHeaders, setTerminalSource, useSessionStore } from "./session-store";
import { readTokenPayload } from "./token";

let bound = false;

// A paired till signs its requests with its terminal; a web session never does.
function pairedTerminalHeaders(): Record<string, string> {
  if (useSessionStore.getState().sessionType === "web") return {};
  const terminal = currentTerminal();
  return terminal ? terminalHeaders(terminal) : {};
}

// The server client's requests wait until the stored terminal has been read:
// those sent at page start would otherwise leave unsigned and be refused.
async function serverRequestHeaders(): Promise<Record<string, string>> {
  if (useSessionStore.getState().sessionType !== "web") await ensureTerminal();
  return { ...authorizationHeaders(), ...pairedTerminalHeaders() };
}

export function bindSession(): void {
  if (bound) return;
  bound = true;
  setSessionSource(() => {
    const { user, sessionType } = useSessionStore.getState();
    return { user, web: sessionType ? sessionType === "web" : appKind() === "web" };
  });
  setSessionHooks({
    renew: () => useSessionStore.getState().renewSession(),
    signOut: () => useSessionStore.getState().clearAuth(),
    requestHeaders: serverRequestHeaders,
  });
  setTerminalSource(async () => {
    const identity = await loadTerminalIdentity();
    return identity ? { terminalId: identity.terminalId, terminalSecret: identity.terminalSecret } : null;
  });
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

bindSession();
