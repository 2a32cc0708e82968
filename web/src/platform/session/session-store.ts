// Who is signed in: the tokens, the person's record, the kind of session and
// the lock, kept in local storage under five keys so the till keeps them
// across restarts. Every change of person resets what belongs to a person.
import { create } from "zustand";
import type { AuthUser } from "../../../../contract/server";
import { resetModules } from "../access/last-known-modules";
import { readStoredJson, readStoredText, safeLocalStorage, writeStoredText } from "../../domain/lib/storage";
import { clearOfflineUnlock } from "../shell/offline-unlock";
import { loadTerminalIdentity } from "../terminal/identity";
import { createRenewalTimer } from "./renewal-timer";
import { readTokenPayload } from "./token";
import type { SessionKind, TerminalCredentials } from "./renewal";
import { lazyModule } from "../shell/lazy";
import { useTillSession } from "./till-session";
import { queueVerifierWork } from "./verifier-queue";

export type { SessionKind } from "./renewal";

export const SESSION_KEYS = {
  token: "pos_auth_token",
  refreshToken: "pos_auth_refresh_token",
  user: "pos_auth_user",
  sessionType: "pos_session_type",
  lockedUser: "pos_locked_user",
} as const;

/** The signed-in person, as `auth.me` answers it. */
export type SessionUser = AuthUser;

/** Why the lock screen is up: a person locked it, or the till needs a fresh PIN check. */
export type LockKind = "person" | "untilRestart";

export interface SessionState {
  token: string | null;
  refreshToken: string | null;
  user: SessionUser | null;
  sessionType: SessionKind | null;
  lockedUserId: string | null;
  isRestoringSession: boolean;
  isLocked: boolean;
  lockKind: LockKind | null;
  setAuth(token: string, user: SessionUser, refreshToken: string | null, kind?: SessionKind): void;
  setToken(token: string, refreshToken: string | null): void;
  setUser(partial: Partial<SessionUser>): void;
  setPermissions(list: string[]): void;
  clearAuth(): void;
  lockScreen(): void;
  lockScreenUntilRestart(): void;
  unlockScreen(): void;
  renewSession(): Promise<boolean>;
}

type StoredSession = Pick<
  SessionState,
  "token" | "refreshToken" | "user" | "sessionType" | "lockedUserId" | "isRestoringSession" | "isLocked" | "lockKind"
>;

function text(value: unknown, fallback = ""): string {
  return typeof value === "string" ? value : fallback;
}

/** A user record as stored or answered, with the defaults of absent fields; null without an id. */
export function readSessionUser(value: unknown): SessionUser | null {
  if (!value || typeof value !== "object") return null;
  const fields = value as Record<string, unknown>;
  if (typeof fields.id !== "string" || fields.id === "") return null;
  const permissions = Array.isArray(fields.permissions) ? fields.permissions.filter((key): key is string => typeof key === "string") : [];
  const user: SessionUser = {
    id: fields.id,
    email: text(fields.email),
    name: text(fields.name),
    role: text(fields.role),
    roleName: text(fields.roleName),
    permissions,
    vertical: typeof fields.vertical === "string" ? fields.vertical : null,
  };
  if (typeof fields.hasPin === "boolean") user.hasPin = fields.hasPin;
  return user;
}

// An empty stored text counts as none.
function readText(storage: Storage | undefined, key: string): string | null {
  return readStoredText(storage, key) || null;
}

/** The session as this page finds it stored at start. */
export function readStoredSession(storage: Storage | undefined = safeLocalStorage()): StoredSession {
  const token = readText(storage, SESSION_KEYS.token);
  const user = readSessionUser(readStoredJson(storage, SESSION_KEYS.user));
  const kind = readText(storage, SESSION_KEYS.sessionType);
  const locked = readText(storage, SESSION_KEYS.lockedUser);
  // A lock left by someone else must not lock out the person stored now.
  const lockedUserId = locked !== null && user !== null && locked === user.id ? locked : null;
  return {
    token,
    refreshToken: readText(storage, SESSION_KEYS.refreshToken),
    user,
    sessionType: kind === "terminal" || kind === "web" ? kind : null,
    lockedUserId,
    isRestoringSession: token !== null && user !== null,
    isLocked: lockedUserId !== null,
    lockKind: lockedUserId !== null ? "person" : null,
  };
}

function write(key: string, value: string | null): void {
  writeStoredText(safeLocalStorage(), key, value);
}

/** The account a session belongs to: its user's id, else its access token's. */
function accountOf(user: SessionUser | null, token: string | null): string | null {
  return user?.id ?? readTokenPayload(token)?.sub ?? null;
}

/**
 * Whether local storage now holds another account's session than the one
 * this tab holds: another tab signed out and someone else signed in there
 * since. Such a tab must neither overwrite nor clear the shared session, nor
 * the offline records that came with it. Renewals by other tabs keep the
 * account, so they are this tab's session still; storage that cannot be
 * read tells of no other session.
 */
function anotherSessionStored(held: Pick<SessionState, "user" | "token">): boolean {
  const storage = safeLocalStorage();
  const stored = accountOf(readSessionUser(readStoredJson(storage, SESSION_KEYS.user)), readText(storage, SESSION_KEYS.token));
  return stored !== null && stored !== accountOf(held.user, held.token);
}

// What else holds a person's answers (the page's query cache) hears of each
// change of person, so that it never shows the last person's.
const personResets = new Set<() => void>();
/** Called at every change of person in this tab; the answer stops the calls. */
export function onPersonReset(listener: () => void): () => void {
  personResets.add(listener);
  return () => personResets.delete(listener);
}

function resetPerPerson(): void {
  useTillSession.getState().reset();
  resetModules();
  for (const listener of personResets) listener();
}

// A tab whose session another tab has replaced lets go of it here only:
// what the till keeps for the person signed in now stays as it is.
function forgetInThisTab(): void {
  resetModules();
  for (const listener of personResets) listener();
  void useTillSession.persist.rehydrate();
}

const renewalFailures = new Set<(reason: string) => void>();
/** Called with the reason of every renewal that failed; the answer stops the calls. */
export function onRenewalFailure(listener: (reason: string) => void): () => void {
  renewalFailures.add(listener);
  return () => renewalFailures.delete(listener);
}

// Renewal signs a till session with the paired terminal.
async function pairedTerminal(): Promise<TerminalCredentials | null> {
  const identity = await loadTerminalIdentity();
  return identity ? { terminalId: identity.terminalId, terminalSecret: identity.terminalSecret } : null;
}

function clearVerifiers(exceptUserId: string | null): void {
  void queueVerifierWork(() => clearOfflineUnlock(exceptUserId)).catch((error: unknown) => {
    console.warn("The offline PIN store could not be cleared:", error instanceof Error ? error.message : String(error));
  });
}

let renewing: Promise<boolean> | null = null;
// The access token whose renewal the server refused: more refusals of it
// would only be refused again, and are left to a new sign-in.
let refusedRenewalOf: string | null = null;
// Whether the last renewal that failed got no answer at all: the server was
// away, so a call refused before it does not mean the session is over.
let lastRenewalUnanswered = false;
const timer = createRenewalTimer(() => useSessionStore.getState().renewSession());

export const useSessionStore = create<SessionState>()((set, get) => ({
  ...readStoredSession(),

  setAuth(token, user, refreshToken, kind = "terminal") {
    const previous = get().user;
    // The server confirming the session this tab already holds (a restore)
    // is no new sign-in: it must not take the shared session back from
    // someone who signed in in another tab since.
    if (token === get().token && previous?.id === user.id && anotherSessionStored(get())) {
      set({ refreshToken, user, sessionType: kind, isRestoringSession: false });
      return;
    }
    if (previous && previous.id !== user.id) {
      resetPerPerson();
      timer.stop();
    }
    if (!previous || previous.id !== user.id) clearVerifiers(user.id);
    write(SESSION_KEYS.token, token);
    write(SESSION_KEYS.refreshToken, refreshToken);
    write(SESSION_KEYS.user, JSON.stringify(user));
    write(SESSION_KEYS.sessionType, kind);
    set({ token, refreshToken, user, sessionType: kind, isRestoringSession: false });
  },

  setToken(token, refreshToken) {
    if (!anotherSessionStored(get())) {
      write(SESSION_KEYS.token, token);
      write(SESSION_KEYS.refreshToken, refreshToken);
    }
    set({ token, refreshToken });
  },

  setUser(partial) {
    const current = get().user;
    if (!current) return;
    const user = { ...current, ...partial };
    if (!anotherSessionStored(get())) write(SESSION_KEYS.user, JSON.stringify(user));
    set({ user });
  },

  setPermissions(list) {
    get().setUser({ permissions: [...list] });
  },

  clearAuth() {
    if (anotherSessionStored(get())) {
      forgetInThisTab();
    } else {
      for (const key of Object.values(SESSION_KEYS)) write(key, null);
      clearVerifiers(null);
      resetPerPerson();
    }
    timer.stop();
    set({
      token: null,
      refreshToken: null,
      user: null,
      sessionType: null,
      lockedUserId: null,
      isRestoringSession: false,
      isLocked: false,
      lockKind: null,
    });
  },

  lockScreen() {
    const id = get().user?.id ?? null;
    if (!anotherSessionStored(get())) write(SESSION_KEYS.lockedUser, id);
    set({ lockedUserId: id, isLocked: true, lockKind: "person" });
  },

  lockScreenUntilRestart() {
    // A person's own lock is stronger: it stays until their PIN is checked.
    if (get().lockKind === "person") return;
    set({ lockedUserId: get().user?.id ?? null, isLocked: true, lockKind: "untilRestart" });
  },

  unlockScreen() {
    if (!anotherSessionStored(get())) write(SESSION_KEYS.lockedUser, null);
    set({ lockedUserId: null, isLocked: false, lockKind: null });
  },

  renewSession() {
    const failed = (reason: string) => {
      for (const listener of renewalFailures) listener(reason);
      return false;
    };
    const renewed = get().token;
    renewing ??= loadRenewal()
      .then(({ RenewalFailure, renewTokens, underRenewalLock }) =>
        underRenewalLock(() => renewTokens(renewalContext)).then(
          (done) => {
            lastRenewalUnanswered = false;
            return done;
          },
          (error: unknown) => {
            if (error instanceof RenewalFailure && error.refused) refusedRenewalOf = renewed;
            lastRenewalUnanswered = error instanceof RenewalFailure && error.unreachable;
            return failed(error instanceof RenewalFailure ? error.message : `renewal request failed: ${String(error)}`);
          },
        ),
      )
      .catch((error: unknown) => failed(`renewal request failed: ${String(error)}`))
      .finally(() => {
        renewing = null;
      });
    return renewing;
  },
}));

// Renewal is for a signed-in session only: its code loads with the first one.
const loadRenewal = lazyModule(() => import("./renewal"));

const renewalContext = {
  held: () => {
    const { token, refreshToken, sessionType } = useSessionStore.getState();
    return { token, refreshToken, sessionType };
  },
  keep: (token: string, refreshToken: string | null) => useSessionStore.getState().setToken(token, refreshToken),
  stored: () => {
    const storage = safeLocalStorage();
    return { token: readText(storage, SESSION_KEYS.token), refreshToken: readText(storage, SESSION_KEYS.refreshToken) };
  },
  terminal: pairedTerminal,
  fetch: (input: RequestInfo | URL, init?: RequestInit) => globalThis.fetch(input, init),
};

useSessionStore.subscribe((state, previous) => {
  if (state.token !== previous.token) timer.follow(state.token);
});
timer.follow(useSessionStore.getState().token);

export const sessionStore = useSessionStore;

/** The person signed in now, for code outside a render. */
export function signedInUser(): SessionUser | null {
  return useSessionStore.getState().user;
}

/** Whether the session held is a web one, which never signs with a paired till. */
export function inWebSession(): boolean {
  return useSessionStore.getState().sessionType === "web";
}

/** Whose session this is: the person's, else the access token's subject. */
export function sessionAccountId(): string | undefined {
  const { user, token } = useSessionStore.getState();
  return user?.id ?? readTokenPayload(token)?.sub;
}

/** Renews the session held (one renewal at a time); true when it was renewed. */
export function renewHeldSession(): Promise<boolean> {
  return useSessionStore.getState().renewSession();
}

/** Signs the person out of this page. */
export function endHeldSession(): void {
  useSessionStore.getState().clearAuth();
}

/**
 * The server refused a request that carried `authorization`. Every refusal
 * of the session held now starts a renewal (one at a time, however many come
 * together); a refusal of a token already replaced is old news, and one
 * whose renewal the server refused waits for a new sign-in.
 */
export function renewRefusedSession(authorization: string | null): void {
  const { token, renewSession } = useSessionStore.getState();
  if (token === null || authorization !== `Bearer ${token}` || token === refusedRenewalOf) return;
  void renewSession();
}

/** The last renewal that failed found the server out of reach, not refusing the session. */
export function renewalFoundServerAway(): boolean {
  return lastRenewalUnanswered;
}

/** "Bearer" and the access token, for the server client's requests. */
export function authorizationHeaders(): Record<string, string> {
  const token = useSessionStore.getState().token;
  return token ? { Authorization: `Bearer ${token}` } : {};
}
