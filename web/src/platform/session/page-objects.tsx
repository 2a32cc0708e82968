// The page's shared objects as components take them: the server client, the
// session, the paired terminal and the client error reporter. main.tsx makes them once (app/page-context)
// and hands the same objects to the router's context and to this provider;
// a test hands in stand-ins through the provider. Without one (a test's own
// render), a component gets the session store and the terminal module
// themselves, and a server client and an error reporter that speak for
// nobody.
import { createContext, useContext, type ReactNode } from "react";
import { createClientErrorReporter, type ClientErrorReporter } from "../errors/client-errors";
import { anonymousServer, type ServerClient } from "../server/client";
import { currentTerminal, ensureTerminal, loadTerminalIdentity, useTerminalIdentity } from "../terminal/identity";
import { useSessionStore } from "./session-store";

/** The paired terminal, as the page reads it. */
export interface TerminalAccess {
  current: typeof currentTerminal;
  ensure: typeof ensureTerminal;
  load: typeof loadTerminalIdentity;
  use: typeof useTerminalIdentity;
}

export interface PageObjects {
  server: ServerClient;
  session: typeof useSessionStore;
  terminal: TerminalAccess;
  errors: ClientErrorReporter;
}

export const pageObjects: PageObjects = {
  server: anonymousServer,
  session: useSessionStore,
  // Read at each call, so that a test standing in for part of the terminal
  // module needs to give only the part it uses.
  terminal: {
    current: () => currentTerminal(),
    ensure: () => ensureTerminal(),
    load: () => loadTerminalIdentity(),
    use: () => useTerminalIdentity(),
  },
  errors: createClientErrorReporter(),
};

const PageObjectsContext = createContext<PageObjects>(pageObjects);

export function PageObjectsProvider({ objects, children }: { objects: PageObjects; children: ReactNode }) {
  return <PageObjectsContext.Provider value={objects}>{children}</PageObjectsContext.Provider>;
}

export function usePage(): PageObjects {
  return useContext(PageObjectsContext);
}
