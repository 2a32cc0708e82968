// The building blocks every procedure is made of: the request context, the
// domain errors the page reads, and the checks a call passes before its
// resolver (terminal credentials, scripted answers, a signed-in session).
import { initTRPC, TRPCError } from "@trpc/server";
import superjson from "superjson";
import type { ServerDomainCode } from "../../../contract/server.js";
import type { Knobs, ScriptedError } from "./knobs.js";
import type { Person, Session, Store, Terminal } from "./store.js";

export interface Context {
  store: Store;
  knobs: Knobs;
  /** The terminal whose credentials came with the request. */
  terminal: Terminal | null;
  /** Credentials came but name no terminal this server knows (or one a knob refuses). */
  terminalRefused: boolean;
  session: Session | null;
  signal: AbortSignal;
  /** Where this server is reached, for the addresses it hands out (product images). */
  baseUrl: string;
}

/** Carries a domain code from a thrown error into the error's `data`. */
export class DomainCause extends Error {
  constructor(
    message: string,
    readonly domainCode?: string,
    readonly domainParams?: Record<string, unknown>,
  ) {
    super(message);
  }
}

export const t = initTRPC.context<Context>().create({
  transformer: superjson,
  isDev: false,
  errorFormatter({ shape, error }) {
    const cause = error.cause;
    if (!(cause instanceof DomainCause) || cause.domainCode === undefined) return shape;
    return { ...shape, data: { ...shape.data, domainCode: cause.domainCode, domainParams: cause.domainParams ?? {} } };
  },
});

export const terminalRefusedText = "Terminal authentication failed: this terminal is not recognised by the server.";

/** Refuses the call: the page tells the refusal by `code` and `domainCode`, the words are for people. */
export function fail(
  code: ScriptedError["code"],
  message: string,
  domainCode?: ServerDomainCode,
  domainParams?: Record<string, unknown>,
): never {
  throw new TRPCError({ code, message, cause: new DomainCause(message, domainCode, domainParams) });
}

export function sleep(ms: number, signal: AbortSignal): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, ms);
    signal.addEventListener(
      "abort",
      () => {
        clearTimeout(timer);
        resolve();
      },
      { once: true },
    );
  });
}

export const checked = t.procedure
  .use(({ ctx, next }) => {
    if (ctx.terminalRefused) fail("UNAUTHORIZED", terminalRefusedText);
    return next();
  })
  .use(async ({ ctx, path, next }) => {
    const script = ctx.knobs.takeScript(path);
    if (!script) return next();
    if (script.delayMs > 0) await sleep(script.delayMs, ctx.signal);
    if (script.error) {
      const e = script.error;
      // A script may name any domain code, to try the page with one it does not know.
      fail(e.code, e.message, e.domainCode as ServerDomainCode | undefined, e.domainParams);
    }
    if (!Object.hasOwn(script, "result")) return next();
    // A scripted answer stands in for the resolver, as the resolver's own result would.
    return { ok: true, data: script.result, ctx: ctx, marker: undefined } as unknown as ReturnType<typeof next>;
  });

export const signedIn = checked.use(({ ctx, next }) => {
  if (!ctx.session) fail("UNAUTHORIZED", "Sign in to continue.");
  return next({ ctx: { session: ctx.session } });
});

export const onTerminal = checked.use(({ ctx, next }) => {
  if (!ctx.terminal) fail("UNAUTHORIZED", "This needs a paired terminal.");
  return next({ ctx: { terminal: ctx.terminal } });
});

/** The waiting-room board runs on a paired till that may have nobody signed in. */
export const ofBusiness = checked.use(({ ctx, next }) => {
  const businessId = ctx.terminal?.businessId ?? ctx.session?.businessId;
  if (!businessId) fail("UNAUTHORIZED", "This needs a paired terminal or a signed-in session.");
  return next({ ctx: { businessId } });
});

export function personOf(ctx: { store: Store; session: Session }): Person {
  const person = ctx.store.people.get(ctx.session.personId);
  if (!person || !person.active) fail("UNAUTHORIZED", "This account is no longer active.");
  return person;
}

/** Refuses a person who lacks the permission, in the words the page shows. */
export function requirePermission(ctx: { store: Store; session: Session }, key: string): Person {
  const person = personOf(ctx);
  if (!ctx.store.userOf(person, ctx.session.businessId).permissions.includes(key)) {
    fail("FORBIDDEN", `Permission '${key}' required`);
  }
  return person;
}
