// The page's shared objects as components take them: the server client, the
// session and the paired terminal. main.tsx makes them once (app/page-context)
// and hands the same objects to the router's context and to this provider;
// a test hands in stand-ins through the provider. Without one, a component
// gets the page's own objects.
import { createContext, useContext, type ReactNode } from "react";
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
};

const PageObjectsContext = createContext<PageObjects>(pageObjects);

export function PageObjectsProvider({ objects, children }: { objects: PageObjects; children: ReactNode }) {
  return <PageObjectsContext.Provider value={objects}>{children}</PageObjectsContext.Provider>;
}

export function usePage(): PageObjects {
  return useContext(PageObjectsContext);
}
