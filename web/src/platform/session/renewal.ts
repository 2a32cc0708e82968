// One renewal of the access token: adopt fresher tokens another tab stored,
// else ask the server through the renewal path of this kind of session.
// Every failure is a RenewalFailure whose reason is reported by the caller.
import { serverUrl } from "../server/address";
import { clientHeaders } from "../server/client-headers";
import { readUpdateHeader } from "../server/update-requirement";
import { terminalHeaders } from "../terminal/identity-record";
import { readTokenPayload } from "./token";

export const RENEWAL_LOCK = "tivra-session-renewal";

export type SessionKind = "terminal" | "web";

export interface HeldTokens {
  token: string | null;
  refreshToken: string | null;
  sessionType: SessionKind | null;
}

export interface TerminalCredentials {
  terminalId: string;
  terminalSecret: string;
}

export interface RenewalContext {
  held(): HeldTokens;
  keep(token: string, refreshToken: string | null): void;
  /** The tokens as local storage holds them now; another tab may have written them. */
  stored(): { token: string | null; refreshToken: string | null };
  terminal(): Promise<TerminalCredentials | null>;
  fetch: typeof fetch;
  /** Waits before looking at the stored tokens again; a timer unless a test gives its own. */
  wait?: (ms: number) => Promise<void>;
}

export class RenewalFailure extends Error {
  constructor(
    message: string,
    /** The server answered and refused the renewal. */
    readonly refused = false,
    /** No answer came: the server could not be reached, and the session may still be good. */
    readonly unreachable = false,
  ) {
    super(message);
  }
}

// Local storage reaches other tabs a moment after a write: a tab that takes
// the lock right after another renewed may still read the old tokens, send
// the spent refresh token and be refused. Before such a refusal counts, look
// again for the other tab's tokens for a short while.
const LATE_ADOPTION_TRIES = 5;
const LATE_ADOPTION_STEP_MS = 100;
// For the same reason a tab that renewed keeps the lock a moment after
// storing its tokens, so that the next tab in line finds them and adopts
// them instead of spending a request.
const HANDOFF_MS = 250;

function waitOf(context: RenewalContext): (ms: number) => Promise<void> {
  return context.wait ?? ((ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms)));
}

async function adoptLate(context: RenewalContext): Promise<boolean> {
  const wait = waitOf(context);
  for (let i = 0; i < LATE_ADOPTION_TRIES; i++) {
    await wait(LATE_ADOPTION_STEP_MS);
    const adopted = adoptableTokens(context.held(), context.stored());
    if (adopted) {
      context.keep(adopted.token, adopted.refreshToken);
      return true;
    }
  }
  return false;
}

/** Another tab renewed: its tokens are for the same account and newer than ours. */
export function adoptableTokens(held: HeldTokens, stored: { token: string | null; refreshToken: string | null }) {
  if (!stored.token || !stored.refreshToken || stored.refreshToken === held.refreshToken) return null;
  const heldAccount = readTokenPayload(held.token)?.sub;
  if (!heldAccount || readTokenPayload(stored.token)?.sub !== heldAccount) return null;
  return { token: stored.token, refreshToken: stored.refreshToken };
}

function accessTokenOf(answer: unknown): { accessToken?: string; refreshToken?: string } {
  const json = (answer as { result?: { data?: { json?: unknown } } } | null)?.result?.data?.json;
  if (!json || typeof json !== "object") return {};
  const { accessToken, refreshToken } = json as Record<string, unknown>;
  return {
    accessToken: typeof accessToken === "string" && accessToken !== "" ? accessToken : undefined,
    refreshToken: typeof refreshToken === "string" && refreshToken !== "" ? refreshToken : undefined,
  };
}

async function post(context: RenewalContext, path: string, body: object, extra: Record<string, string> = {}) {
  const response = await context.fetch(serverUrl(path), {
    method: "POST",
    headers: { "Content-Type": "application/json", ...clientHeaders(), ...extra },
    body: JSON.stringify({ json: body }),
  });
  readUpdateHeader(response);
  return response;
}

async function renewWeb(context: RenewalContext, refreshToken: string, token: string | null): Promise<boolean> {
  const businessId = readTokenPayload(token)?.bid;
  if (!businessId) throw new RenewalFailure("web session token carries no business");
  const response = await post(context, "/trpc/auth.refreshWebToken", { refreshToken, businessId });
  if (!response.ok) throw new RenewalFailure(`web renewal refused: HTTP ${response.status}`, true);
  const answer = accessTokenOf(await response.json());
  if (!answer.accessToken) throw new RenewalFailure("web renewal reply had no access token");
  const now = context.held();
  // Another sign-in or sign-out happened while the request was out.
  if (now.refreshToken !== refreshToken || now.sessionType !== "web") return false;
  context.keep(answer.accessToken, answer.refreshToken ?? refreshToken);
  return true;
}

async function renewTerminal(context: RenewalContext, refreshToken: string): Promise<boolean> {
  const terminal = await context.terminal();
  if (!terminal) throw new RenewalFailure("no terminal pairing could be read");
  const response = await post(context, "/trpc/auth.refreshPosToken", { refreshToken }, terminalHeaders(terminal));
  if (!response.ok) throw new RenewalFailure(`renewal refused: HTTP ${response.status}`, true);
  const answer = accessTokenOf(await response.json());
  if (!answer.accessToken) throw new RenewalFailure("renewal reply had no access token");
  if (context.held().refreshToken !== refreshToken) return false;
  context.keep(answer.accessToken, answer.refreshToken ?? refreshToken);
  return true;
}

/**
 * True when the held tokens were renewed (or adopted); false when there was
 * nothing to renew or the answer came after the session changed. Throws
 * RenewalFailure with the reason to report.
 */
export async function renewTokens(context: RenewalContext): Promise<boolean> {
  const held = context.held();
  const adopted = adoptableTokens(held, context.stored());
  if (adopted) {
    context.keep(adopted.token, adopted.refreshToken);
    return true;
  }
  if (!held.refreshToken) {
    if (held.token) throw new RenewalFailure("signed in with no refresh token held");
    return false;
  }
  try {
    const renewed =
      held.sessionType === "web" ? await renewWeb(context, held.refreshToken, held.token) : await renewTerminal(context, held.refreshToken);
    if (renewed) await waitOf(context)(HANDOFF_MS);
    return renewed;
  } catch (error) {
    if (error instanceof RenewalFailure && error.refused && (await adoptLate(context))) return true;
    if (error instanceof RenewalFailure) throw error;
    throw new RenewalFailure(`renewal request failed: ${error instanceof Error ? error.message : String(error)}`, false, true);
  }
}

/** Under the browser's cross-tab lock where there is one, else as it is. */
export function underRenewalLock<T>(work: () => Promise<T>): Promise<T> {
  const locks = typeof navigator === "undefined" ? undefined : navigator.locks;
  if (!locks?.request) return work();
  return locks.request(RENEWAL_LOCK, work) as Promise<T>;
}
