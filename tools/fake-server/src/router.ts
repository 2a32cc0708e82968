// The procedures the page calls, on the batched typed interface: sign-in,
// session renewal, pairing, registers, modules, business mode, the
// waiting-room board, remote print jobs and the approval of outside AI apps
// here; the till's catalogue, cart, shifts, settings and customers from
// their own modules. Every call first passes the terminal check and the
// scripted answers.
import { z } from "zod";
import type {
  AuthUser,
  ClaimedPrintJob,
  CustomerBoard,
  NewPasswordRequired,
  PairedTerminal,
  SelectBusiness,
  SignedIn,
  Tile,
} from "../../../contract/server.js";
import { basketRouter } from "./basket-router.js";
import { cartRouter } from "./cart-router.js";
import { bomRouter, catalogRouter, lookupBarcode, modifiersRouter } from "./catalogue-router.js";
import { customerRouter } from "./customer-router.js";
import { discountRouter } from "./discount-router.js";
import { loyaltyRouter } from "./loyalty-router.js";
import { deliveryAppsRouter } from "./delivery-apps-router.js";
import { documentJobsRouter, documentsRouter, feedbackRouter, ordersRouter, printTargetRouter } from "./documents-router.js";
import type { Script } from "./knobs.js";
import { checked, fail, ofBusiness, onTerminal, personOf, requirePermission, signedIn, t } from "./procedure.js";
import { attemptLimit, type Person, type PrintJob, type Session, type Store, type Terminal } from "./store.js";
import { hashSecret, randomToken, secretMatches } from "./secrets.js";
import { businessRouter, employeeSalesRouter, tablesRouter, zonesRouter } from "./settings-router.js";
import { reportsRouter, shiftsRouter } from "./shift-router.js";
import { returnsRouter } from "./returns-router.js";
import { billRouter, printerConfigRouter, receiptRouter } from "./sales-router.js";
import { drawerRouter } from "./drawer-router.js";
import { offlineRouter } from "./snapshot-router.js";
import { transactionsRouter, voidRouter } from "./transactions-router.js";
import { carryQueuedSale, outboxShiftsRouter, replayQueuedSale, reportOutbox } from "./outbox-router.js";
import { sharedCatalogueRouter, unknownScansRouter } from "./unknown-scans-router.js";
import { usersRouter } from "./people-router.js";
import { accountAuthRouter, accountTerminalsRouter } from "./back-office/account.js";
import { businessProfileRouter, mediaRouter } from "./back-office/business-profile.js";
import { paymentTaken, processPayment, tenderSettingsRouter } from "./payment-router.js";
import { warmup } from "./warmup-router.js";
import { kitchenSettingsOf } from "./kitchen.js";
import { userSettingsRouter } from "./back-office/settings.js";
import { enabledModules, postingFailuresRouter, shortfallsRouter } from "./back-office/frame.js";
import { entrySearch, paymentTermsRouter, suppliersRouter, treasuryRouter } from "./back-office/money-entry.js";
import { heldOrdersRouter } from "./held-orders-router.js";
import { shiftHistoryRouter } from "./shift-history-router.js";
import { commissionRouter } from "./commission-router.js";
import { advancedInventoryRouter, registerDetailsRouter, stockAtLocationRouter, wasteRouter } from "./quick-stock-router.js";

function signIn(store: Store, person: Person, businessId: string, terminal: Terminal | null, withPin: boolean): SignedIn {
  const session = store.openSession(person, businessId, terminal?.id ?? null);
  const user: AuthUser = store.userOf(person, businessId);
  const answer: SignedIn = {
    accessToken: store.accessToken(session),
    refreshToken: session.refreshToken,
    user,
    permissions: user.permissions,
  };
  if (withPin) answer.pinVersion = person.pinVersion;
  return answer;
}

/** Counts a wrong PIN and refuses once the account has had too many. */
function checkPin(store: Store, person: Person | undefined, pin: string, refusal: string): Person {
  const key = person?.id ?? "unknown";
  if ((store.failedPins.get(key) ?? 0) >= attemptLimit) fail("TOO_MANY_REQUESTS", "Too many attempts. Try again later.");
  if (person?.pinHash && person.active && secretMatches(person.pinHash, pin)) {
    store.failedPins.delete(key);
    return person;
  }
  store.failedPins.set(key, (store.failedPins.get(key) ?? 0) + 1);
  fail("UNAUTHORIZED", refusal);
}

function passwordSignIn(
  store: Store,
  email: string,
  password: string,
  businessId: string,
  terminal: Terminal | null,
): SignedIn | NewPasswordRequired {
  const person = store.personByEmail(email);
  if (!person || !person.active || !secretMatches(person.passwordHash, password) || !store.belongsTo(person, businessId)) {
    fail("UNAUTHORIZED", "Invalid email or password");
  }
  if (person.mustChangePassword) {
    const challengeSession = randomToken(24);
    store.challenges.set(challengeSession, person.id);
    return { status: "new_password_required", challengeSession };
  }
  return signIn(store, person, businessId, terminal, false);
}

function tilesOf(store: Store, terminal: Terminal): Tile[] {
  return [...store.people.values()]
    .filter((p) => p.active && p.pinHash && store.belongsTo(p, terminal.businessId))
    .filter((p) => (p.tile === "fixed" || p.tile === "remembered" || terminal.remembered.has(p.id)) && !terminal.forgotten.has(p.id))
    .map((p) => ({
      id: p.id,
      name: p.name,
      pinLength: p.pinLength ?? undefined,
      removable: p.tile === "remembered" || terminal.remembered.has(p.id),
    }));
}

const authRouter = {
  me: signedIn.query(({ ctx }) => ctx.store.userOf(personOf(ctx), ctx.session.businessId)),

  logout: signedIn.input(z.object({ registerId: z.string().optional() }).optional()).mutation(({ ctx }) => {
    ctx.store.sessions.delete(ctx.session.id);
    return { success: true as const };
  }),

  refreshPosToken: onTerminal.input(z.object({ refreshToken: z.string() })).mutation(({ ctx, input }) => {
    const session = ctx.store.sessionOfRefreshToken(input.refreshToken);
    if (!session || session.kind !== "terminal" || session.terminalId !== ctx.terminal.id) {
      fail("UNAUTHORIZED", "The session has ended. Sign in again.");
    }
    return ctx.store.renew(session);
  }),

  refreshWebToken: checked.input(z.object({ refreshToken: z.string(), businessId: z.string() })).mutation(({ ctx, input }) => {
    const session = ctx.store.sessionOfRefreshToken(input.refreshToken);
    if (!session || session.kind !== "web" || session.businessId !== input.businessId) {
      fail("UNAUTHORIZED", "The session has ended. Sign in again.");
    }
    return ctx.store.renew(session);
  }),

  posTerminalUsers: onTerminal.query(({ ctx }) => tilesOf(ctx.store, ctx.terminal)),

  posTerminalForgetTile: onTerminal.input(z.object({ accountId: z.string() })).mutation(({ ctx, input }) => {
    const tile = tilesOf(ctx.store, ctx.terminal).find((x) => x.id === input.accountId);
    if (!tile) fail("NOT_FOUND", "That person is not on this till's sign-in screen.");
    if (!tile.removable) fail("BAD_REQUEST", "An administrator put this person on this till; only they can take them off.");
    ctx.terminal.remembered.delete(tile.id);
    ctx.terminal.forgotten.add(tile.id);
    return { success: true as const };
  }),

  posTerminalPinLogin: onTerminal.input(z.object({ accountId: z.string(), pin: z.string() })).mutation(({ ctx, input }) => {
    const person = ctx.store.people.get(input.accountId);
    const known = person && ctx.store.belongsTo(person, ctx.terminal.businessId) ? person : undefined;
    const ok = checkPin(ctx.store, known, input.pin, "Wrong PIN");
    return signIn(ctx.store, ok, ctx.terminal.businessId, ctx.terminal, true);
  }),

  posTerminalPinLoginByEmail: onTerminal
    .input(z.object({ email: z.string(), pin: z.string(), remember: z.boolean().optional() }))
    .mutation(({ ctx, input }) => {
      const person = ctx.store.personByEmail(input.email);
      const known = person && ctx.store.belongsTo(person, ctx.terminal.businessId) ? person : undefined;
      const ok = checkPin(ctx.store, known, input.pin, "That email and PIN did not sign you in.");
      if (input.remember) {
        ctx.terminal.forgotten.delete(ok.id);
        ctx.terminal.remembered.add(ok.id);
      }
      return signIn(ctx.store, ok, ctx.terminal.businessId, ctx.terminal, true);
    }),

  posTerminalLogin: onTerminal
    .input(z.object({ email: z.string(), password: z.string() }))
    .mutation(({ ctx, input }) => passwordSignIn(ctx.store, input.email, input.password, ctx.terminal.businessId, ctx.terminal)),

  webLogin: checked
    .input(z.object({ email: z.string(), password: z.string(), businessId: z.string().optional() }))
    .mutation(({ ctx, input }): SignedIn | NewPasswordRequired | SelectBusiness => {
      const store = ctx.store;
      const person = store.personByEmail(input.email);
      const home = store.home;
      if (input.businessId === undefined && person?.alsoIn?.length && secretMatches(person.passwordHash, input.password)) {
        const businesses = [
          { id: home.id, name: home.name, roleSlug: person.role },
          ...person.alsoIn.map((b) => ({
            id: b.businessId,
            name: store.business(b.businessId)?.name ?? b.businessId,
            roleSlug: b.roleSlug,
          })),
        ];
        return { status: "select_business", businesses };
      }
      return passwordSignIn(store, input.email, input.password, input.businessId ?? home.id, null);
    }),

  completeNewPassword: checked
    .input(z.object({ email: z.string(), newPassword: z.string(), challengeSession: z.string() }))
    .mutation(({ ctx, input }) => {
      const personId = ctx.store.challenges.get(input.challengeSession);
      const person = personId ? ctx.store.people.get(personId) : undefined;
      if (!person || person.email.toLowerCase() !== input.email.trim().toLowerCase()) {
        fail("UNAUTHORIZED", "This password reset has expired. Sign in again with the temporary password.");
      }
      if (input.newPassword.length < 8) fail("BAD_REQUEST", "Password must be at least 8 characters");
      if (secretMatches(person.passwordHash, input.newPassword)) {
        fail("BAD_REQUEST", "Choose a password different from the temporary one");
      }
      ctx.store.challenges.delete(input.challengeSession);
      person.passwordHash = hashSecret(input.newPassword);
      person.mustChangePassword = false;
      return { success: true as const };
    }),

  myLocale: signedIn.query(({ ctx }) => ({ locale: personOf(ctx).locale })),

  setMyLocale: signedIn.input(z.object({ locale: z.enum(["en", "ar", "fr"]) })).mutation(({ ctx, input }) => {
    personOf(ctx).locale = input.locale;
    return { locale: input.locale };
  }),

  posTerminalVerifierStanding: onTerminal.input(z.object({ accountId: z.string() })).query(({ ctx, input }) => {
    const person = ctx.store.people.get(input.accountId);
    if (!person || !ctx.store.belongsTo(person, ctx.terminal.businessId)) return { active: false, pinVersion: null };
    return { active: person.active, pinVersion: person.pinHash ? person.pinVersion : null };
  }),
};

/** Normalises a typed pairing code the way the till does, so both agree on what was meant. */
function normaliseCode(code: string): string {
  return code.replace(/[\s-]/g, "").toUpperCase();
}

const posRouter = {
  register: {
    list: signedIn.query(({ ctx }) => ctx.store.registers(ctx.session.businessId)),
  },
  terminals: {
    redeemPairingCode: checked.input(z.object({ code: z.string(), platform: z.string() })).mutation(({ ctx, input }): PairedTerminal => {
      const store = ctx.store;
      if (store.failedCodes >= attemptLimit) fail("TOO_MANY_REQUESTS", "Too many attempts. Wait a minute, then try again.");
      const entry = store.pairingCodes.get(normaliseCode(input.code));
      if (!entry) {
        store.failedCodes += 1;
        fail("BAD_REQUEST", "Pairing code expired or invalid");
      }
      if (entry.uses !== null && --entry.uses <= 0) store.pairingCodes.delete(normaliseCode(input.code));
      const { terminal, secret } = store.pair(entry.businessId, entry.registerId, input.platform);
      const business = store.business(entry.businessId);
      return {
        terminalId: terminal.id,
        terminalSecret: secret,
        businessId: entry.businessId,
        businessName: business?.name ?? "",
        registerId: entry.registerId,
      };
    }),
    unpairSelf: onTerminal.mutation(({ ctx }) => {
      ctx.store.terminals.delete(ctx.terminal.id);
      for (const [id, s] of ctx.store.sessions) if (s.terminalId === ctx.terminal.id) ctx.store.sessions.delete(id);
      return { success: true as const };
    }),
    reportOutbox,
  },
};

function boardOf(store: Store, businessId: string): CustomerBoard {
  const business = store.business(businessId);
  const orders = store.fixtures.boardOrders.filter((o) => o.businessId === businessId).map(({ businessId: _, ...order }) => order);
  return { businessName: business?.name ?? "", kitchenDisplayEnabled: business?.kitchenDisplayEnabled ?? false, orders };
}

/** The job a report or render names, refused unless this claim of it is still the current one. */
function claimedJob(store: Store, businessId: string, jobId: string, attempts?: number): PrintJob {
  const job = store.printJobs.get(jobId);
  if (!job || job.businessId !== businessId) fail("NOT_FOUND", "That print job does not exist.");
  if (job.status !== "printing" || (attempts !== undefined && attempts !== job.attempts)) {
    fail("CONFLICT", "That print job is no longer claimed by this station.");
  }
  return job;
}

const printJobsRouter = {
  claimNext: signedIn.input(z.object({ claimedBy: z.string().min(1) })).mutation(({ ctx, input }): ClaimedPrintJob | null => {
    const job = [...ctx.store.printJobs.values()].find((j) => j.businessId === ctx.session.businessId && j.status === "queued");
    if (!job) return null;
    job.status = "printing";
    job.attempts += 1;
    job.claimedBy = input.claimedBy;
    return { id: job.id, copies: job.copies, attempts: job.attempts };
  }),
  renderClaimed: signedIn.input(z.object({ jobId: z.string() })).query(({ ctx, input }) => ({
    html: claimedJob(ctx.store, ctx.session.businessId, input.jobId).html,
  })),
  reportPrinted: signedIn.input(z.object({ jobId: z.string(), attempts: z.number().int() })).mutation(({ ctx, input }) => {
    const job = claimedJob(ctx.store, ctx.session.businessId, input.jobId, input.attempts);
    job.status = "printed";
    job.lastError = null;
    return { success: true as const };
  }),
  reportFailed: signedIn
    .input(z.object({ jobId: z.string(), attempts: z.number().int(), error: z.string() }))
    .mutation(({ ctx, input }) => {
      const job = claimedJob(ctx.store, ctx.session.businessId, input.jobId, input.attempts);
      job.status = "failed";
      job.lastError = input.error;
      return { success: true as const };
    }),
};

const aiConnectKey = "admin.ai.mcp.connect";

/** The registered app behind a request, for a person allowed to connect apps. */
function aiAppFor(ctx: { store: Store; session: Session }, clientId: string, redirectUri: string) {
  const person = requirePermission(ctx, aiConnectKey);
  const app = ctx.store.fixtures.aiApps.find((a) => a.clientId === clientId);
  if (!app || !app.redirectUris.includes(redirectUri)) fail("BAD_REQUEST", "Unknown app or return address.");
  return { app, person, redirect: new URL(redirectUri) };
}

const aiRouter = {
  mcp: {
    client: signedIn.input(z.object({ clientId: z.string(), redirectUri: z.string() })).query(({ ctx, input }) => {
      const { app, redirect } = aiAppFor(ctx, input.clientId, input.redirectUri);
      return { name: app.name, redirectHost: redirect.host };
    }),
    approve: signedIn
      .input(
        z.object({
          clientId: z.string().min(1).max(64),
          redirectUri: z.string().max(2000),
          codeChallenge: z.string().regex(/^[A-Za-z0-9_-]{43,128}$/, "a code challenge of 43 to 128 letters, digits, _ or -"),
          state: z.string().max(500).optional(),
        }),
      )
      .mutation(({ ctx, input }) => {
        const { app, person, redirect } = aiAppFor(ctx, input.clientId, input.redirectUri);
        if (!ctx.store.business(ctx.session.businessId)?.aiAppsAllowed) {
          fail("FORBIDDEN", "The owner has not allowed outside AI apps.");
        }
        const code = randomToken(24);
        ctx.store.aiApprovals.push({
          code,
          clientId: app.clientId,
          personId: person.id,
          businessId: ctx.session.businessId,
          codeChallenge: input.codeChallenge,
        });
        redirect.searchParams.set("code", code);
        if (input.state !== undefined) redirect.searchParams.set("state", input.state);
        return { redirectTo: redirect.toString() };
      }),
  },
};

const procedures = {
  auth: { ...authRouter, ...accountAuthRouter },
  pos: {
    ...posRouter,
    register: { ...posRouter.register, ...registerDetailsRouter },
    terminals: { ...posRouter.terminals, ...accountTerminalsRouter },
    printJobs: { ...printJobsRouter, ...documentJobsRouter },
    printerConfig: { ...printTargetRouter, ...printerConfigRouter },
    feedback: feedbackRouter,
    cart: { ...cartRouter, ...billRouter, ...basketRouter, ...heldOrdersRouter },
    shifts: { ...shiftsRouter, ...drawerRouter, ...outboxShiftsRouter, ...shiftHistoryRouter },
    reports: reportsRouter,
    returns: returnsRouter,
    employeeSales: employeeSalesRouter,
    lookupBarcode,
    offline: offlineRouter,
    warmup,
    unknownScans: unknownScansRouter,
    users: usersRouter,
    ...receiptRouter,
    transactions: { ...receiptRouter.transactions, ...transactionsRouter },
    void: voidRouter,
    processPayment,
    paymentTaken,
    replayQueuedSale,
    carryQueuedSale,
  },
  catalog: { ...catalogRouter, sharedCatalogue: sharedCatalogueRouter, entrySearch },
  customer: customerRouter,
  discount: discountRouter,
  loyalty: loyaltyRouter,
  documents: documentsRouter,
  orders: ordersRouter,
  delivery: { zones: zonesRouter },
  deliveryApps: deliveryAppsRouter,
  restaurant: {
    kds: {
      customerBoard: ofBusiness.query(({ ctx }) => boardOf(ctx.store, ctx.businessId)),
      displayEnabled: signedIn.query(({ ctx }) => kitchenSettingsOf(ctx.store, ctx.session.businessId, ctx.knobs.kitchenSettings)),
    },
    modifiers: modifiersRouter,
    tables: tablesRouter,
  },
  production: { bom: bomRouter, waste: wasteRouter },
  advancedInventory: advancedInventoryRouter,
  ai: aiRouter,
  settings: userSettingsRouter,
  business: {
    mode: signedIn.query(({ ctx }) => ({ mode: ctx.store.business(ctx.session.businessId)?.mode ?? "live" })),
    ...businessRouter,
    ...tenderSettingsRouter,
    ...businessProfileRouter,
  },
  media: mediaRouter,
  module: {
    enabled: signedIn.query(({ ctx }) => enabledModules(ctx, ctx.session.businessId)),
  },
  inventory: { shortfalls: shortfallsRouter, ...stockAtLocationRouter },
  accounting: { postingFailures: postingFailuresRouter, paymentTerms: paymentTermsRouter },
  treasury: treasuryRouter,
  suppliers: suppliersRouter,
  commission: commissionRouter,
};

export const appRouter = t.router(procedures);

export type AppRouter = typeof appRouter;

/** Whether a dotted name is, or lies inside, a procedure the router has. */
function clashes(name: string): boolean {
  const record = appRouter._def.procedures as Record<string, unknown>;
  return Object.keys(record).some((p) => p === name || p.startsWith(`${name}.`) || name.startsWith(`${p}.`));
}

export function isBuiltIn(name: string): boolean {
  return Object.hasOwn(appRouter._def.procedures, name);
}

export function scriptClashes(name: string): boolean {
  return !isBuiltIn(name) && clashes(name);
}

/**
 * The router to serve: the built-in procedures plus one stand-in for each
 * scripted name the server does not have, so later screens can be driven
 * before their procedures exist here.
 */
export function routerWith(scripts: Script[]): typeof appRouter {
  const extra = scripts.filter((s) => !isBuiltIn(s.procedure) && !scriptClashes(s.procedure));
  if (extra.length === 0) return appRouter;
  const noAnswer = (path: string) => () => fail("NOT_FOUND", `No procedure on path "${path}"`);
  type Node = Record<string, unknown>;
  // Copies only the branches a stand-in goes into, so the built-in record stays as it is.
  const nested: Node = { ...procedures };
  for (const s of extra) {
    const parts = s.procedure.split(".");
    let node = nested;
    for (const part of parts.slice(0, -1)) node = node[part] = { ...(node[part] ?? {}) };
    const leaf = parts[parts.length - 1]!;
    node[leaf] = s.kind === "mutation" ? checked.mutation(noAnswer(s.procedure)) : checked.query(noAnswer(s.procedure));
  }
  return t.router(nested as Parameters<typeof t.router>[0]) as unknown as typeof appRouter;
}
