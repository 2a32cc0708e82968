import { QueryClient } from "@tanstack/react-query";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, settle } from "../../test/fake-shell";
import { tokenWithPayload } from "./token";

// The paired terminal renewal signs with, read from the terminal's store.
const paired = vi.hoisted(() => ({ terminal: null as { terminalId: string; terminalSecret: string } | null }));
vi.mock("../terminal/identity", async (original) => ({
  ...(await original<typeof import("../terminal/identity")>()),
  loadTerminalIdentity: async () => paired.terminal,
}));

type StoreModule = typeof import("./session-store");

const USER = {
  id: "u1",
  email: "ana@demo.test",
  name: "Ana Haddad",
  role: "cashier",
  roleName: "Cashier",
  permissions: ["pos.sale.create"],
  vertical: null,
};
const OTHER = { ...USER, id: "u2", name: "Bilal Saad" };
const token = (sub: string, extra: Record<string, unknown> = {}) => tokenWithPayload({ sub, iat: 1_700_000_000, ...extra });

function storeSession(values: Record<string, string>): void {
  for (const [key, value] of Object.entries(values)) window.localStorage.setItem(key, value);
}

/** A fresh copy of the store, as a newly opened tab would load it. */
async function openTab(): Promise<StoreModule> {
  vi.resetModules();
  return import("./session-store");
}

describe("the session as stored", () => {
  it.each([
    ["the stored user locked it", "u1", true],
    ["someone else locked it", "u2", false],
  ])("at start, when %s, the screen is locked: %s", async (_case, locked, isLocked) => {
    storeSession({
      pos_auth_token: token("u1"),
      pos_auth_refresh_token: "r1",
      pos_auth_user: JSON.stringify(USER),
      pos_session_type: "terminal",
      pos_locked_user: locked,
    });
    const { useSessionStore } = await openTab();
    expect(useSessionStore.getState()).toMatchObject({
      isLocked,
      lockedUserId: isLocked ? "u1" : null,
      isRestoringSession: true,
      sessionType: "terminal",
    });
  });

  it("reads damaged values as absent and fills a stored user's missing fields", async () => {
    const { readStoredSession } = await openTab();
    storeSession({ pos_auth_token: token("u1"), pos_auth_user: "{not json", pos_session_type: "admin", pos_locked_user: "u1" });
    expect(readStoredSession(window.localStorage)).toMatchObject({
      user: null,
      sessionType: null,
      isRestoringSession: false,
      isLocked: false,
    });

    storeSession({ pos_auth_user: JSON.stringify({ id: "u1", name: "Ana", permissions: ["a", 3] }) });
    expect(readStoredSession(window.localStorage).user).toEqual({
      id: "u1",
      email: "",
      name: "Ana",
      role: "",
      roleName: "",
      permissions: ["a"],
      vertical: null,
    });
  });

  it("keeps working for the page's life when storage throws", async () => {
    const { useSessionStore } = await openTab();
    const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    try {
      useSessionStore.getState().setAuth(token("u1"), USER, "r1");
      expect(useSessionStore.getState()).toMatchObject({ user: USER, refreshToken: "r1", sessionType: "terminal" });
    } finally {
      setItem.mockRestore();
    }
  });
});

describe("changes of person", () => {
  let store: StoreModule;
  let till: typeof import("./till-session");
  let modules: typeof import("../access/modules");
  const cache = { clear: vi.fn() };

  beforeEach(async () => {
    store = await openTab();
    till = await import("./till-session");
    modules = await import("../access/modules");
    store.onPersonReset(cache.clear);
    cache.clear.mockClear();
  });

  it("resets the per-person stores and keeps only the new person's offline PIN when someone else signs in", async () => {
    const shell = installFakeShell({ answers: { offline_unlock_clear: () => null } });
    store.useSessionStore.getState().setAuth(token("u1"), USER, "r1");
    till.useTillSession.setState({ registerId: "reg_front", shiftId: "s1" });
    modules.keepLastKnownModules(["restaurant"]);

    store.useSessionStore.getState().setAuth(token("u1", { exp: 1 }), USER, "r1b");
    expect(till.useTillSession.getState().registerId).toBe("reg_front");
    expect(cache.clear).not.toHaveBeenCalled();

    store.useSessionStore.getState().setAuth(token("u2"), OTHER, "r2");
    expect(till.useTillSession.getState()).toMatchObject({ registerId: null, shiftId: null });
    expect(modules.knownModules(new QueryClient()).ids).toEqual([]);
    expect(cache.clear).toHaveBeenCalledOnce();
    await settle();
    expect(shell.calls.filter((call) => call.cmd === "offline_unlock_clear").map((call) => call.args)).toEqual([
      { exceptUserId: "u1" },
      { exceptUserId: "u2" },
    ]);
  });

  it("signing out forgets the five keys, every offline PIN and the cached answers", async () => {
    const shell = installFakeShell({ answers: { offline_unlock_clear: () => null } });
    store.useSessionStore.getState().setAuth(token("u1"), USER, "r1");
    store.useSessionStore.getState().lockScreen();
    store.useSessionStore.getState().clearAuth();
    for (const key of ["pos_auth_token", "pos_auth_refresh_token", "pos_auth_user", "pos_session_type", "pos_locked_user"]) {
      expect(window.localStorage.getItem(key)).toBeNull();
    }
    expect(store.useSessionStore.getState()).toMatchObject({ token: null, user: null, isLocked: false, lockedUserId: null });
    expect(cache.clear).toHaveBeenCalled();
    await settle();
    expect(shell.calls.at(-1)).toEqual({ cmd: "offline_unlock_clear", args: { exceptUserId: null } });
  });

  it("keeps the next person's PIN when the sign-out's clear finishes late", async () => {
    let finishClear: () => void = () => {};
    const shell = installFakeShell({
      answers: {
        offline_unlock_clear: () => new Promise<null>((resolve) => (finishClear = () => resolve(null))),
        offline_unlock_store: () => null,
      },
    });
    const { completePinSignIn } = await import("./pin-sign-in");
    store.useSessionStore.getState().clearAuth();
    const signingIn = completePinSignIn(
      store.useSessionStore,
      { accessToken: token("u2"), refreshToken: "r2", user: OTHER, permissions: [] },
      "4821",
    );
    await settle();
    expect(shell.calls.map((call) => call.cmd)).toEqual(["offline_unlock_clear"]);
    finishClear();
    await settle();
    finishClear();
    await signingIn;
    expect(shell.calls.map((call) => call.cmd)).toEqual(["offline_unlock_clear", "offline_unlock_clear", "offline_unlock_store"]);
  });
});

describe("a tab whose session another tab replaced", () => {
  it("leaves the newer session of another person and its offline PIN as they are", async () => {
    const shell = installFakeShell({ answers: { offline_unlock_clear: () => null } });
    storeSession({
      pos_auth_token: token("u1"),
      pos_auth_refresh_token: "r1",
      pos_auth_user: JSON.stringify(USER),
      pos_session_type: "terminal",
    });
    const stale = (await openTab()).useSessionStore;
    const fresh = (await openTab()).useSessionStore;
    fresh.getState().clearAuth();
    fresh.getState().setAuth(token("u2"), OTHER, "r2");
    fresh.getState().lockScreen();
    await settle();
    const clearsBefore = shell.calls.length;
    const stored = () => ({ ...window.localStorage });

    const newer = stored();
    stale.getState().setToken(token("u1", { exp: 9 }), "r1b");
    stale.getState().setUser({ name: "Stale" });
    stale.getState().unlockScreen();
    stale.getState().clearAuth();
    await settle();

    expect(stored()).toEqual(newer);
    expect((JSON.parse(window.localStorage.getItem("pos_auth_user") ?? "null") as { id?: string } | null)?.id).toBe("u2");
    expect(window.localStorage.getItem("pos_locked_user")).toBe("u2");
    expect(shell.calls.slice(clearsBefore)).toEqual([]);
    expect(stale.getState()).toMatchObject({ token: null, user: null });
  });

  it("still ends its own session when another tab only renewed it", async () => {
    installFakeShell({ answers: { offline_unlock_clear: () => null } });
    const { useSessionStore } = await openTab();
    useSessionStore.getState().setAuth(token("u1"), USER, "r1");
    // Another tab of the same person stored fresher tokens.
    storeSession({ pos_auth_token: token("u1", { exp: 9 }), pos_auth_refresh_token: "r1b" });
    useSessionStore.getState().clearAuth();
    expect(window.localStorage.getItem("pos_auth_token")).toBeNull();
    expect(window.localStorage.getItem("pos_auth_user")).toBeNull();
  });
});

describe("the lock", () => {
  it("keeps a person's own lock when the PIN freshness lock comes, and stores only a person's lock", async () => {
    const { useSessionStore } = await openTab();
    const session = useSessionStore.getState();
    session.setAuth(token("u1"), USER, "r1");

    session.lockScreenUntilRestart();
    expect(useSessionStore.getState()).toMatchObject({ isLocked: true, lockKind: "untilRestart", lockedUserId: "u1" });
    expect(window.localStorage.getItem("pos_locked_user")).toBeNull();

    session.lockScreen();
    session.lockScreenUntilRestart();
    expect(useSessionStore.getState()).toMatchObject({ isLocked: true, lockKind: "person" });
    expect(window.localStorage.getItem("pos_locked_user")).toBe("u1");

    session.unlockScreen();
    expect(useSessionStore.getState()).toMatchObject({ isLocked: false, lockKind: null, lockedUserId: null });
    expect(window.localStorage.getItem("pos_locked_user")).toBeNull();
  });
});

describe("renewal across tabs", () => {
  const NOW = Date.UTC(2026, 11, 15, 8, 0, 0);
  const fetchMock = vi.fn();
  let locks: { request: (name: string, work: () => Promise<unknown>) => Promise<unknown> };
  const lockNames: string[] = [];

  beforeEach(() => {
    // One lock manager for the whole browser: work under one name runs one at a time.
    let tail: Promise<unknown> = Promise.resolve();
    locks = {
      request: (name, work) => {
        lockNames.push(name);
        const run = tail.then(() => work());
        tail = run.catch(() => undefined);
        return run;
      },
    };
    Object.defineProperty(navigator, "locks", { value: locks, configurable: true });
    vi.stubGlobal("fetch", fetchMock);
    fetchMock.mockReset();
    lockNames.length = 0;
    paired.terminal = { terminalId: "term-1", terminalSecret: "s" };
    storeSession({
      pos_auth_token: token("acct-1", { exp: Math.floor(NOW / 1000) + 600 }),
      pos_auth_refresh_token: "r1",
      pos_auth_user: JSON.stringify(USER),
      pos_session_type: "terminal",
    });
  });

  afterEach(() => {
    paired.terminal = null;
    delete (navigator as { locks?: unknown }).locks;
    vi.unstubAllGlobals();
  });

  const renewedAnswer = (accessToken: string, refreshToken: string) =>
    new Response(JSON.stringify({ result: { data: { json: { accessToken, refreshToken } } } }), { status: 200 });

  it("sends one request when two tabs are refused at once; the second adopts the first's tokens", async () => {
    const fresh = token("acct-1", { exp: Math.floor(NOW / 1000) + 1200 });
    fetchMock.mockImplementation(async () => renewedAnswer(fresh, "r2"));
    const tabA = await openTab();
    const tabB = await openTab();

    const results = await Promise.all([
      tabA.useSessionStore.getState().renewSession(),
      tabA.useSessionStore.getState().renewSession(),
      tabB.useSessionStore.getState().renewSession(),
    ]);
    expect(results).toEqual([true, true, true]);
    expect(fetchMock).toHaveBeenCalledOnce();
    expect(lockNames).toEqual(["tivra-session-renewal", "tivra-session-renewal"]);
    for (const tab of [tabA, tabB]) expect(tab.useSessionStore.getState()).toMatchObject({ token: fresh, refreshToken: "r2" });
  });

  it("does not adopt tokens another tab stored for a different account", async () => {
    fetchMock.mockImplementation(async () => renewedAnswer(token("acct-1"), "r3"));
    const tab = await openTab();
    storeSession({ pos_auth_token: token("acct-2"), pos_auth_refresh_token: "theirs" });
    await expect(tab.useSessionStore.getState().renewSession()).resolves.toBe(true);
    expect(fetchMock).toHaveBeenCalledOnce();
    expect(tab.useSessionStore.getState().refreshToken).toBe("r3");
  });

  // A renewal keeps the cross-tab lock a moment after it ends, for the next tab in line.
  const pastHandOff = () => new Promise((resolve) => setTimeout(resolve, 700));

  it("renews once for refusals of the token held, not for those of a replaced one, and not again after the server refused it", async () => {
    const held = token("acct-1", { exp: Math.floor(NOW / 1000) + 600 });
    const fresh = token("acct-1", { exp: Math.floor(NOW / 1000) + 1200 });
    let answer = () => renewedAnswer(fresh, "r2");
    fetchMock.mockImplementation(async () => answer());
    const tab = await openTab();

    // Three calls refused together, with the token held: one renewal.
    for (let i = 0; i < 3; i++) tab.renewRefusedSession(`Bearer ${held}`);
    await vi.waitFor(() => expect(tab.useSessionStore.getState().token).toBe(fresh));
    await pastHandOff();
    // A late refusal of a call sent with the old token, and one that carried none.
    tab.renewRefusedSession(`Bearer ${held}`);
    tab.renewRefusedSession(null);
    await settle();
    expect(fetchMock).toHaveBeenCalledOnce();

    // The server refuses the renewal of the new token: later refusals of it wait for a sign-in.
    answer = () => new Response("{}", { status: 401 });
    const failures: string[] = [];
    tab.onRenewalFailure((reason) => failures.push(reason));
    tab.renewRefusedSession(`Bearer ${fresh}`);
    await vi.waitFor(() => expect(failures).toEqual(["renewal refused: HTTP 401"]), 3000);
    await settle();
    tab.renewRefusedSession(`Bearer ${fresh}`);
    await settle();
    expect(fetchMock).toHaveBeenCalledTimes(2);
  });

  it("renews again for a refusal after a renewal that found the server out of reach", async () => {
    const held = token("acct-1", { exp: Math.floor(NOW / 1000) + 600 });
    fetchMock.mockRejectedValueOnce(new TypeError("Failed to fetch"));
    fetchMock.mockImplementation(async () => renewedAnswer(token("acct-1", { exp: Math.floor(NOW / 1000) + 1200 }), "r2"));
    const tab = await openTab();
    const failures: string[] = [];
    tab.onRenewalFailure((reason) => failures.push(reason));

    await expect(tab.useSessionStore.getState().renewSession()).resolves.toBe(false);
    expect(failures).toEqual(["renewal request failed: Failed to fetch"]);
    expect(tab.renewalFoundServerAway()).toBe(true);
    tab.renewRefusedSession(`Bearer ${held}`);
    await vi.waitFor(() => expect(tab.useSessionStore.getState().refreshToken).toBe("r2"));
    expect(fetchMock).toHaveBeenCalledTimes(2);
  });

  it("reports a failed renewal with its reason and answers false", async () => {
    fetchMock.mockImplementation(async () => new Response("{}", { status: 401 }));
    const tab = await openTab();
    const failures: string[] = [];
    tab.onRenewalFailure((reason) => failures.push(reason));
    await expect(tab.useSessionStore.getState().renewSession()).resolves.toBe(false);
    expect(failures).toEqual(["renewal refused: HTTP 401"]);
    expect(tab.renewalFoundServerAway()).toBe(false);
  });
});
