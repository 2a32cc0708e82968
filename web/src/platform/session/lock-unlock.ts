// How a PIN typed on the lock screen unlocks it: a PIN sign-in while the
// server can be reached, the till's own offline check while it cannot (or
// when the request never got an answer). A lock is never lifted unchecked.
import type { SignedIn } from "../../../../contract/server";
import { toServerCallError } from "../../domain/lib/call-error";
import { verifyOfflineUnlock, type UnlockOutcome } from "../shell/offline-unlock";
import { issuedWithinOfflineWindow } from "./offline-window";
import { completePinSignIn } from "./pin-sign-in";
import type { PageObjects } from "./page-objects";
import { unlockMessage, type UnlockMessage } from "./unlock-outcome";

export interface UnlockContext {
  userId: string;
  email: string;
  /** False when the till's list of people loaded without this person. */
  onList: boolean;
  online: boolean;
  desktop: boolean;
  token: string | null;
  now: () => number;
}

export interface UnlockServices {
  pinLogin(accountId: string, pin: string): Promise<SignedIn>;
  pinLoginByEmail(email: string, pin: string): Promise<SignedIn>;
  verify(userId: string, pin: string): Promise<UnlockOutcome>;
  signedIn(answer: SignedIn, pin: string): Promise<void>;
  unlock(): void;
}

/** The page's own: its server client and session. */
export const pageUnlockServices = ({ server, session }: Pick<PageObjects, "server" | "session">): UnlockServices => ({
  pinLogin: (accountId, pin) => server.auth.posTerminalPinLogin.mutate({ accountId, pin }),
  pinLoginByEmail: (email, pin) => server.auth.posTerminalPinLoginByEmail.mutate({ email, pin }),
  verify: verifyOfflineUnlock,
  signedIn: (answer, pin) => completePinSignIn(session, answer, pin),
  unlock: () => session.getState().unlockScreen(),
});

/** Null when the screen was unlocked; else what to tell the person. */
export type UnlockResult = UnlockMessage | null;

async function checkOffline(context: UnlockContext, pin: string, services: UnlockServices): Promise<UnlockResult> {
  if (!issuedWithinOfflineWindow(context.token, context.now())) return { key: "session.lock.expired", offline: true };
  let outcome: UnlockOutcome;
  try {
    outcome = await services.verify(context.userId, pin);
  } catch {
    return { key: "session.lock.cannotCheck", offline: true };
  }
  const message = unlockMessage(outcome, context.now());
  if (!message) services.unlock();
  return message && { ...message, offline: true };
}

async function signInOnline(context: UnlockContext, pin: string, services: UnlockServices): Promise<UnlockResult> {
  const byEmail = !context.onList && context.email !== "";
  let answer: SignedIn;
  try {
    answer = byEmail ? await services.pinLoginByEmail(context.email, pin) : await services.pinLogin(context.userId, pin);
  } catch (error) {
    const failure = toServerCallError(error);
    if (failure.transport && context.desktop) return checkOffline(context, pin, services);
    if (byEmail) {
      return { key: failure.data?.code === "TOO_MANY_REQUESTS" ? "session.lock.emailTooMany" : "session.lock.emailFailed" };
    }
    return { text: failure.message };
  }
  try {
    await services.signedIn(answer, pin);
  } catch (error) {
    return { text: error instanceof Error ? error.message : String(error) };
  }
  services.unlock();
  return null;
}

export function unlockWithPin(context: UnlockContext, pin: string, services: UnlockServices): Promise<UnlockResult> {
  if (!context.online && context.desktop) return checkOffline(context, pin, services);
  return signInOnline(context, pin, services);
}
