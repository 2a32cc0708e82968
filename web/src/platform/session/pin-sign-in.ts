// What every PIN sign-in does once the server said yes: the session is
// signed in as a till session, the PIN is kept for unlocking offline, and the
// PIN version the server gave is remembered for the recovery verifier watch.
import type { SignedIn } from "../../../../contract/server";
import { storeOfflineUnlock } from "../shell/offline-unlock";
import { forgetPinVersion, rememberPinVersion } from "./pin-version";
import { readSessionUser, type SessionUser, type useSessionStore } from "./session-store";
import { queueVerifierWork } from "./verifier-queue";

export class SignInAnswerError extends Error {}

function signedInUser(answer: SignedIn): SessionUser {
  const permissions = Array.isArray(answer.permissions) ? answer.permissions : answer.user?.permissions;
  const user = readSessionUser({ ...answer.user, permissions: permissions ?? [] });
  if (!user) throw new SignInAnswerError("The server's sign-in answer named nobody.");
  return user;
}

export async function completePinSignIn(session: typeof useSessionStore, answer: SignedIn, pin: string): Promise<void> {
  if (typeof answer.accessToken !== "string" || answer.accessToken === "") {
    throw new SignInAnswerError("The server's sign-in answer carried no access token.");
  }
  const user = signedInUser(answer);
  session.getState().setAuth(answer.accessToken, user, answer.refreshToken || null, "terminal");
  if (typeof answer.pinVersion === "number") rememberPinVersion({ userId: user.id, pinVersion: answer.pinVersion });
  else forgetPinVersion();
  try {
    await queueVerifierWork(() => storeOfflineUnlock(user.id, pin));
  } catch (error) {
    // The person is signed in; only unlocking offline waits for the next PIN sign-in.
    console.warn("The PIN could not be kept for unlocking offline:", error instanceof Error ? error.message : String(error));
  }
}
