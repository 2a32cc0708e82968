import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { createMemoryHistory, createRootRoute, createRoute, createRouter, Outlet, RouterProvider } from "@tanstack/react-router";
import { act, render, screen } from "@testing-library/react";
import type { ConnectivityStatus } from "../../domain/lib/connectivity";
import { ServerCallError } from "../../domain/lib/call-error";
import { checkDevice } from "../../platform/session/device-check";
import { useSessionStore } from "../../platform/session/session-store";
import { tokenWithPayload } from "../../platform/session/token";

const identity = vi.hoisted(() => ({
  load: vi.fn(async (): Promise<unknown> => ({ terminalId: "term-1", terminalSecret: "s", businessId: "biz-1" })),
  state: { terminal: null, hydrated: true, unreadable: false, error: null as string | null },
}));
vi.mock("../../platform/terminal/identity", () => ({
  loadTerminalIdentity: identity.load,
  terminalIdentityState: () => identity.state,
  currentTerminal: () => null,
  ensureTerminal: async () => null,
  useTerminalIdentity: () => identity.state,
}));

const me = vi.hoisted(() => vi.fn(async (): Promise<unknown> => new Promise(() => {})));
vi.mock("../../platform/server/client", () => ({
  anonymousServer: {
    auth: { me: { query: me }, myLocale: { query: async () => ({ locale: null }) }, posTerminalUsers: { query: async () => [] } },
    business: { mode: { query: async () => ({ mode: "live" }) } },
    module: { enabled: { query: async () => [] } },
  },
}));

const connectivity = vi.hoisted(() => ({ status: "connected" as ConnectivityStatus }));
vi.mock("../../platform/server/use-connectivity", () => ({
  useConnectivity: () => ({ status: connectivity.status, lastPingMs: null, lastSuccessAt: null }),
  useConnectivityTimings: () => ({ status: connectivity.status, lastPingMs: null, lastSuccessAt: null }),
}));

import { CONNECT_RETURN_KEY } from "../../platform/session/connect-return";
import { SignedInFrame } from "./signed-in-frame";
// Loaded by the frame on demand; loaded here, it is there in a tick.
import "./signed-in-page";

const HOUR = 3_600_000;
const USER = { id: "u1", email: "ana@demo.test", name: "Ana Haddad", role: "", roleName: "Cashier", permissions: [], vertical: null };
const issued = (msAgo: number) => tokenWithPayload({ sub: "u1", iat: Math.floor((Date.now() - msAgo) / 1000) });

async function open(path: string) {
  const root = createRootRoute({ component: Outlet });
  const auth = createRoute({ getParentRoute: () => root, id: "_auth", component: SignedInFrame });
  const page = (parent: typeof root | typeof auth, at: string) =>
    createRoute({ getParentRoute: () => parent, path: at, component: () => <p>page {at}</p> });
  const router = createRouter({
    routeTree: root.addChildren([
      auth.addChildren([page(auth, "/sale"), page(auth, "/connect")]),
      page(root, "/login"),
      page(root, "/pair"),
      page(root, "/web-login"),
    ]),
    history: createMemoryHistory({ initialEntries: [path] }),
  });
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  await act(async () => {
    render(
      <QueryClientProvider client={queryClient}>
        <RouterProvider router={router} />
      </QueryClientProvider>,
    );
  });
  return router;
}

function storedSession(token: string | null, restoring = true) {
  useSessionStore.setState({
    token,
    refreshToken: token ? "r1" : null,
    user: token ? USER : null,
    sessionType: token ? "terminal" : null,
    isRestoringSession: restoring && token !== null,
    isLocked: false,
    lockedUserId: null,
    lockKind: null,
  });
}

describe("the signed-in frame", () => {
  beforeEach(() => {
    connectivity.status = "connected";
    identity.state.unreadable = false;
    identity.load.mockImplementation(async () => ({ terminalId: "term-1", terminalSecret: "s", businessId: "biz-1" }));
    me.mockImplementation(() => new Promise(() => {}));
  });
  afterEach(() => storedSession(null));

  it.each([
    ["shows the stored cashier's screens at once offline with a token issued 23 hours ago", 23 * HOUR, "page /sale"],
    ["waits with a token issued 25 hours ago", 25 * HOUR, "Restoring session..."],
  ])("%s", async (_case, age, text) => {
    connectivity.status = "disconnected";
    storedSession(issued(age));
    await open("/sale");
    expect(await screen.findByText(text)).toBeTruthy();
  });

  it("waits for the server while connected, then shows the page once auth.me confirms the person", async () => {
    let confirm: (user: unknown) => void = () => {};
    me.mockImplementation(() => new Promise((resolve) => (confirm = resolve)));
    storedSession(issued(HOUR));
    await open("/sale");
    expect(await screen.findByText("Restoring session...")).toBeTruthy();
    await act(async () => confirm(USER));
    expect(await screen.findByText("page /sale")).toBeTruthy();
    expect(useSessionStore.getState().isRestoringSession).toBe(false);
  });

  it("ends a refused session whose renewal fails and sends the person to sign in", async () => {
    me.mockImplementation(async () => Promise.reject(new ServerCallError("refused", { data: { code: "UNAUTHORIZED" } })));
    storedSession(issued(HOUR));
    useSessionStore.setState({ renewSession: async () => false });
    const router = await open("/sale");
    await vi.waitFor(() => expect(router.state.location.pathname).toBe("/login"));
    expect(useSessionStore.getState().token).toBeNull();
  });

  it("sends an unpaired till to pairing", async () => {
    identity.load.mockImplementation(async () => null);
    storedSession(issued(HOUR));
    const router = await open("/sale");
    await vi.waitFor(() => expect(router.state.location.pathname).toBe("/pair"));
  });

  it("sends nobody to sign in and remembers an AI tool's approval request for after", async () => {
    storedSession(null);
    const router = await open("/connect?client_id=abc&redirect_uri=https%3A%2F%2Ftool.test%2Fcb");
    await vi.waitFor(() => expect(router.state.location.pathname).toBe("/login"));
    expect(window.sessionStorage.getItem(CONNECT_RETURN_KEY)).toMatch(/^\/connect\?client_id=abc/);
  });

  it("shows the lock screen over the page for the locked person", async () => {
    storedSession(issued(HOUR), false);
    useSessionStore.getState().lockScreen();
    await open("/sale");
    expect(await screen.findByText("Screen is locked")).toBeTruthy();
    expect(screen.getByText("page /sale")).toBeTruthy();
  });
});

describe("the device check", () => {
  it.each<[string, (boolean | "found")[], string, number]>([
    ["a stored pairing", ["found"], "paired", 1],
    ["no pairing", [false], "unpaired", 1],
    ["a store readable at the third try", [true, true, "found"], "paired", 3],
    ["a store unreadable four times", [true, true, true, true, true], "unreadable", 4],
  ])("%s: %s", async (_case, tries, state, loads) => {
    let attempt = 0;
    const load = vi.fn(async () => (tries[attempt] === "found" ? { terminalId: "t" } : null));
    const waits: number[] = [];
    const found = await checkDevice({
      load,
      unreadable: () => ({ unreadable: tries[attempt++] === true, error: "database is locked" }),
      wait: async (ms) => void waits.push(ms),
    });
    expect(found.state).toBe(state);
    expect(load).toHaveBeenCalledTimes(loads);
    expect(waits).toEqual(Array(loads - 1).fill(600));
    if (state === "unreadable") expect(found).toEqual({ state: "unreadable", error: "database is locked" });
  });
});
