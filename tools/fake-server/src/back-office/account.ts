// The signed-in person's own account: their profile, password and PIN, the
// businesses they may switch between in the web application, the tills whose
// sign-in list shows them, and revoking a till from the device itself. What
// changes here is what the sign-ins read: a PIN set here signs in at the till.
import { z } from "zod";
import type { BackOfficeBusiness, MyProfile, MyTillTile, PasswordChanged, SwitchedBusiness } from "../../../../contract/server.js";
import { fail, personOf, requirePermission, signedIn } from "../procedure.js";
import { hashSecret, secretMatches } from "../secrets.js";
import { attemptLimit, type Person, type Store, type Terminal } from "../store.js";

interface AccountState {
  phones: Map<string, string | null>;
}

// A reset makes new people, so the account state goes with the old ones.
const states = new WeakMap<Map<string, Person>, AccountState>();

function accountState(store: Store): AccountState {
  let state = states.get(store.people);
  if (!state) states.set(store.people, (state = { phones: new Map() }));
  return state;
}

const MEMBER_SINCE = new Date("2025-03-01T08:00:00.000Z");
const PHONE = /^\+?[0-9\s\-()]{7,20}$/;

function profileOf(store: Store, person: Person): MyProfile {
  return {
    id: person.id,
    name: person.name,
    email: person.email,
    phone: accountState(store).phones.get(person.id) ?? null,
    role: person.role,
    roleName: person.roleName,
    hasPin: person.pinHash !== null,
    memberSince: MEMBER_SINCE,
  };
}

// The server keeps the same rules as the page: a page that skipped them must not get through.
function passwordAcceptable(password: string): boolean {
  return password.length >= 10 && /[A-Z]/.test(password) && /[a-z]/.test(password) && /[0-9]/.test(password) && /[^\w\s]/.test(password);
}

function pinAcceptable(pin: string): boolean {
  if (!/^[0-9]{4,6}$/.test(pin)) return false;
  const easy = /^([0-9])\1+$/.test(pin) || "01234567890".includes(pin) || "09876543210".includes(pin) || /^(19|20)[0-9]{2}$/.test(pin);
  return !easy;
}

/** Checks the person's current PIN, counting a wrong one towards the lockout. */
function confirmPin(store: Store, person: Person, pin: string | undefined): void {
  if ((store.failedPins.get(person.id) ?? 0) >= attemptLimit) fail("TOO_MANY_REQUESTS", "Too many attempts. Try again later.");
  if (person.pinHash && pin !== undefined && secretMatches(person.pinHash, pin)) {
    store.failedPins.delete(person.id);
    return;
  }
  store.failedPins.set(person.id, (store.failedPins.get(person.id) ?? 0) + 1);
  fail("UNAUTHORIZED", "The current PIN is not right.");
}

function endSessionsOf(store: Store, personId: string, except: string | null): void {
  for (const [id, s] of store.sessions) if (s.personId === personId && id !== except) store.sessions.delete(id);
}

/** A till by its place among the business's paired tills: "Till 1", "Till 2"… */
function labelOf(store: Store, terminal: Terminal): string {
  const ofBusiness = [...store.terminals.values()].filter((t) => t.businessId === terminal.businessId);
  return `Till ${ofBusiness.indexOf(terminal) + 1}`;
}

function tileOf(store: Store, person: Person, terminal: Terminal): MyTillTile {
  const register = store.fixtures.registers.find((r) => r.id === terminal.registerId);
  const setting = terminal.remembered.has(person.id) ? "shown" : terminal.forgotten.has(person.id) ? "hidden" : "default";
  const standing = !person.pinHash ? "no_pin" : person.permissions.some((p) => p.startsWith("pos.")) ? "allowed" : "refused";
  const byDefault = person.tile === "fixed" || person.tile === "remembered";
  return {
    terminalId: terminal.id,
    label: labelOf(store, terminal),
    registerName: register?.name ?? null,
    shown: standing === "allowed" && (setting === "default" ? byDefault : setting === "shown"),
    setting,
    source: person.tile === "fixed" ? "admin" : "self",
    standing,
  };
}

function businessesOf(store: Store, person: Person, currentId: string): BackOfficeBusiness[] {
  const home = store.home;
  const listed = [{ businessId: home.id, roleSlug: person.role }, ...(person.alsoIn ?? [])];
  return listed.map((b) => ({
    id: b.businessId,
    name: store.business(b.businessId)?.name ?? b.businessId,
    roleSlug: b.roleSlug,
    current: b.businessId === currentId,
  }));
}

export const accountAuthRouter = {
  myProfile: signedIn.query(({ ctx }): MyProfile => profileOf(ctx.store, personOf(ctx))),

  myBackOfficeBusinesses: signedIn.query(({ ctx }): BackOfficeBusiness[] => businessesOf(ctx.store, personOf(ctx), ctx.session.businessId)),

  switchWebBusiness: signedIn.input(z.object({ businessId: z.string() })).mutation(({ ctx, input }): SwitchedBusiness => {
    const person = personOf(ctx);
    if (ctx.session.kind !== "web") fail("BAD_REQUEST", "A till stays with the business it is paired to.");
    if (!ctx.store.belongsTo(person, input.businessId)) fail("FORBIDDEN", "You have no access to that business.");
    ctx.store.sessions.delete(ctx.session.id);
    const session = ctx.store.openSession(person, input.businessId, null);
    return {
      accessToken: ctx.store.accessToken(session),
      refreshToken: session.refreshToken,
      user: ctx.store.userOf(person, input.businessId),
    };
  }),

  updateMyProfile: signedIn
    .input(z.object({ name: z.string().trim().min(1).max(100).optional(), phone: z.string().trim().max(30).optional() }))
    .mutation(({ ctx, input }) => {
      const person = personOf(ctx);
      const phones = accountState(ctx.store).phones;
      if (input.phone !== undefined && !PHONE.test(input.phone)) fail("BAD_REQUEST", "Invalid phone number format");
      if (input.name !== undefined) person.name = input.name;
      if (input.phone !== undefined) phones.set(person.id, input.phone);
      return { name: person.name, phone: phones.get(person.id) ?? null };
    }),

  changePassword: signedIn
    .input(z.object({ previousPassword: z.string(), proposedPassword: z.string().max(256), currentRefreshToken: z.string() }))
    .mutation(({ ctx, input }): PasswordChanged => {
      const person = personOf(ctx);
      if (!secretMatches(person.passwordHash, input.previousPassword)) fail("UNAUTHORIZED", "The current password is not right.");
      if (!passwordAcceptable(input.proposedPassword)) fail("BAD_REQUEST", "The new password does not meet the password policy.");
      person.passwordHash = hashSecret(input.proposedPassword);
      // Without this session's own refresh token it cannot be kept: every session ends.
      if (input.currentRefreshToken !== ctx.session.refreshToken) {
        endSessionsOf(ctx.store, person.id, null);
        return { signInAgain: true, otherSessionsEnded: true };
      }
      endSessionsOf(ctx.store, person.id, ctx.session.id);
      return { refreshToken: ctx.store.renew(ctx.session).refreshToken, otherSessionsEnded: true };
    }),

  changeMyPin: signedIn.input(z.object({ currentPin: z.string().optional(), newPin: z.string() })).mutation(({ ctx, input }) => {
    const person = personOf(ctx);
    if (person.pinHash) confirmPin(ctx.store, person, input.currentPin);
    if (!pinAcceptable(input.newPin)) fail("BAD_REQUEST", "That PIN cannot be used.");
    person.pinHash = hashSecret(input.newPin);
    person.pinLength = input.newPin.length;
    person.pinVersion += 1;
    return { success: true as const };
  }),

  removeMyPin: signedIn.input(z.object({ currentPin: z.string() })).mutation(({ ctx, input }) => {
    const person = personOf(ctx);
    if (!person.pinHash) fail("BAD_REQUEST", "You have no PIN to remove.");
    confirmPin(ctx.store, person, input.currentPin);
    person.pinHash = null;
    person.pinLength = null;
    person.pinVersion += 1;
    return { success: true as const };
  }),
};

function terminalOf(store: Store, businessId: string, terminalId: string): Terminal {
  const terminal = store.terminals.get(terminalId);
  if (!terminal || terminal.businessId !== businessId) fail("NOT_FOUND", "That till is not paired to this business.");
  return terminal;
}

export const accountTerminalsRouter = {
  myTiles: signedIn.query(({ ctx }): MyTillTile[] => {
    const person = personOf(ctx);
    return [...ctx.store.terminals.values()]
      .filter((terminal) => terminal.businessId === ctx.session.businessId)
      .map((terminal) => tileOf(ctx.store, person, terminal));
  }),

  setMyTile: signedIn
    .input(z.object({ terminalId: z.string(), visibility: z.enum(["shown", "hidden"]) }))
    .mutation(({ ctx, input }): MyTillTile => {
      const person = personOf(ctx);
      const terminal = terminalOf(ctx.store, ctx.session.businessId, input.terminalId);
      const before = tileOf(ctx.store, person, terminal);
      if (before.standing === "no_pin") fail("BAD_REQUEST", "Set a PIN to appear on a till.");
      if (before.standing === "refused") fail("FORBIDDEN", "This till's sign-in list does not include you.");
      if (before.source === "admin") fail("FORBIDDEN", "A manager chose this for you.");
      const [add, remove] =
        input.visibility === "shown" ? [terminal.remembered, terminal.forgotten] : [terminal.forgotten, terminal.remembered];
      remove.delete(person.id);
      add.add(person.id);
      return tileOf(ctx.store, person, terminal);
    }),

  revoke: signedIn.input(z.object({ terminalId: z.string(), reason: z.string().min(1).max(500) })).mutation(({ ctx, input }) => {
    requirePermission(ctx, "pos.terminals.manage");
    const terminal = terminalOf(ctx.store, ctx.session.businessId, input.terminalId);
    ctx.store.terminals.delete(terminal.id);
    for (const [id, s] of ctx.store.sessions) if (s.terminalId === terminal.id) ctx.store.sessions.delete(id);
    return { success: true as const };
  }),
};
