// Reading the answers of the sign-in procedures and filling the session from
// a signed-in one.
import type { NewPasswordRequired, SelectBusiness, SignedIn } from "../../../../contract/server";
import { toServerCallError } from "../../domain/lib/call-error";
import { readSessionUser, type useSessionStore } from "../../platform/session/session-store";

export type SignInAnswer = SignedIn | NewPasswordRequired | SelectBusiness;

export function needsNewPassword(answer: SignInAnswer): answer is NewPasswordRequired {
  return "status" in answer && answer.status === "new_password_required";
}

export function needsBusiness(answer: SignInAnswer): answer is SelectBusiness {
  return "status" in answer && answer.status === "select_business";
}

/** Signs the person in from a password sign-in; throws a sentence when the answer names nobody. */
export function acceptSignIn(session: typeof useSessionStore, answer: SignedIn, kind: "terminal" | "web"): void {
  const permissions = Array.isArray(answer.permissions) ? answer.permissions : answer.user?.permissions;
  const user = readSessionUser({ ...answer.user, permissions: permissions ?? [] });
  if (!user || typeof answer.accessToken !== "string" || answer.accessToken === "") {
    throw new Error("The server's sign-in answer could not be read.");
  }
  session.getState().setAuth(answer.accessToken, user, answer.refreshToken || null, kind);
}

/** The sentence a failed call shows: the server's own message. */
export function failureText(error: unknown): string {
  return toServerCallError(error).message;
}

export function failureCode(error: unknown): string | undefined {
  return toServerCallError(error).data?.code;
}
