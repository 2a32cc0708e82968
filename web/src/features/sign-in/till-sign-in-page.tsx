// The till's sign-in at "/login": the people tiles, e-mail with PIN, e-mail
// with password, and the forced new password, on the card of the paired business.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "@tanstack/react-router";
import { ProductMark } from "../../platform/brand/product-mark";
import { isolated } from "../../platform/lib/outside-text";
import { UnpairDeviceLink } from "./pairing/unpair-link";
import { usePage, type PageObjects } from "../../platform/session/page-objects";
import { isDesktop } from "../../platform/shell/platform";
import { useLazyPart } from "../../platform/boot/lazy-part";
import { lazyModule } from "../../platform/shell/lazy";
import type { NewPasswordChallenge } from "./new-password";
import { acceptSignIn, failureText, needsNewPassword } from "./sign-in-answer";
import { TilesMode } from "./tiles";
import "./sign-in.css";
import { SignInCard } from "./sign-in-card";

// The modes other than the till's first one (the tiles) load when they are
// chosen, or, in a browser, when the password form is shown first.
const loadEmailPin = lazyModule(() => import("./email-pin"));
const loadPasswordForm = lazyModule(() => import("./password-form"));
const loadNewPassword = lazyModule(() => import("./new-password"));

export type TillSignInMode = "tiles" | "emailPin" | "emailPassword" | "newPassword";

/** Signs in with a password as a till session; the sentence to show, or null. */
export async function tillPasswordSignIn(
  { server, session }: Pick<PageObjects, "server" | "session">,
  email: string,
  password: string,
  onNewPassword: (challenge: NewPasswordChallenge) => void,
): Promise<string | null> {
  try {
    const answer = await server.auth.posTerminalLogin.mutate({ email, password });
    if (needsNewPassword(answer)) {
      onNewPassword({ email, temporaryPassword: password, challengeSession: answer.challengeSession });
      return null;
    }
    acceptSignIn(session, answer, "terminal");
    return null;
  } catch (error) {
    return failureText(error);
  }
}

export function TillSignInPage() {
  const navigate = useNavigate();
  const { session, terminal } = usePage();
  const identity = terminal.use();
  const signedIn = session((state) => state.token !== null && !state.isRestoringSession);
  const noIdentity = identity.hydrated && !identity.unreadable && !identity.terminal;
  useEffect(() => {
    if (signedIn) void navigate({ to: "/", replace: true });
    else if (noIdentity) void navigate({ to: "/pair", replace: true });
  }, [signedIn, noIdentity, navigate]);
  if (identity.unreadable && !identity.terminal) return <IdentityUnreadable error={identity.error} />;
  // Nothing is drawn until the stored identity is known.
  if (!identity.terminal || signedIn) return null;
  return <TillSignInCard businessName={identity.terminal.businessName} firstMode={isDesktop() ? "tiles" : "emailPassword"} />;
}

export function TillSignInCard({ businessName, firstMode }: { businessName: string; firstMode: TillSignInMode }) {
  const { t } = useTranslation("auth");
  const [mode, setMode] = useState<TillSignInMode>(firstMode);
  const page = usePage();
  const [challenge, setChallenge] = useState<NewPasswordChallenge | null>(null);
  const emailPin = useLazyPart(loadEmailPin, mode === "emailPin");
  const newPassword = useLazyPart(loadNewPassword, mode === "newPassword");
  const passwordForm = useLazyPart(loadPasswordForm, mode === "emailPassword");
  const askNewPassword = (next: NewPasswordChallenge) => {
    setChallenge(next);
    setMode("newPassword");
  };
  return (
    <SignInCard languages>
      <ProductMark stacked />
      <p className="sign-in-paired">{t("signIn.pairedTo", { businessName: isolated(businessName) })}</p>
      {mode === "tiles" ? <TilesMode onEmailPin={() => setMode("emailPin")} onEmailPassword={() => setMode("emailPassword")} /> : null}
      {mode === "emailPin" && emailPin ? <emailPin.EmailPinMode onBack={() => setMode("tiles")} /> : null}
      {mode === "emailPassword" && passwordForm ? (
        <passwordForm.PasswordForm
          heading={t("signIn.password.title")}
          onSignIn={(email, password) => tillPasswordSignIn(page, email, password, askNewPassword)}
        >
          <button type="button" className="sign-in-link" onClick={() => setMode("tiles")}>
            {t("signIn.password.withPin")}
          </button>
        </passwordForm.PasswordForm>
      ) : null}
      {mode === "newPassword" && challenge && newPassword ? (
        <newPassword.NewPasswordForm
          challenge={challenge}
          onChanged={(password) => tillPasswordSignIn(page, challenge.email, password, askNewPassword)}
          onCancel={() => setMode("emailPassword")}
        />
      ) : null}
      <div className="sign-in-bottom">
        <UnpairDeviceLink />
      </div>
    </SignInCard>
  );
}

// Not the pairing screen: the identity may well be there, only unreadable now.
function IdentityUnreadable({ error }: { error: string | null }) {
  const { t } = useTranslation("auth");
  const { terminal } = usePage();
  return (
    <SignInCard role="alert">
      <ProductMark stacked />
      <p className="sign-in-error">{t("signIn.identityUnreadable", { error: error ?? "" })}</p>
      <button type="button" className="sign-in-button" onClick={() => void terminal.load()}>
        {t("signIn.tryAgain")}
      </button>
    </SignInCard>
  );
}
