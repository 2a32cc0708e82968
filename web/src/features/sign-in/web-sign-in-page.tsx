// The back-office sign-in at "/web-login", with the choice of business for
// people who work for more than one.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Link, useNavigate } from "@tanstack/react-router";
import type { SelectBusiness } from "../../../../contract/server";
import { resetModules } from "../../platform/access/last-known-modules";
import { usePage } from "../../platform/session/page-objects";
import { takeConnectReturn } from "../../platform/session/connect-return";
import { isDesktop } from "../../platform/shell/platform";
import { NewPasswordForm, type NewPasswordChallenge } from "./new-password";
import { PasswordForm } from "./password-form";
import { acceptSignIn, failureText, needsBusiness, needsNewPassword } from "./sign-in-answer";
import "./sign-in.css";
import { SignInCard } from "./sign-in-card";

type Business = SelectBusiness["businesses"][number];

type Step =
  | { kind: "form" }
  | { kind: "business"; email: string; password: string; businesses: Business[] }
  | { kind: "newPassword"; challenge: NewPasswordChallenge };

export function WebSignInPage() {
  const navigate = useNavigate();
  const inShell = isDesktop();
  useEffect(() => {
    if (inShell) void navigate({ to: "/pair", replace: true });
  }, [inShell, navigate]);
  if (inShell) return null;
  return (
    <WebSignInCard
      onSignedIn={() => {
        const back = takeConnectReturn();
        if (back) window.location.assign(back);
        else void navigate({ to: "/" });
      }}
    />
  );
}

export function WebSignInCard({ onSignedIn }: { onSignedIn(): void }) {
  const { server, session } = usePage();
  const { t } = useTranslation("auth");
  const [step, setStep] = useState<Step>({ kind: "form" });

  const signIn = async (email: string, password: string, businessId?: string): Promise<string | null> => {
    try {
      const answer = await server.auth.webLogin.mutate(businessId ? { email, password, businessId } : { email, password });
      if (needsNewPassword(answer)) {
        setStep({ kind: "newPassword", challenge: { email, temporaryPassword: password, challengeSession: answer.challengeSession } });
      } else if (needsBusiness(answer)) {
        setStep({ kind: "business", email, password, businesses: answer.businesses });
      } else {
        resetModules();
        acceptSignIn(session, answer, "web");
        onSignedIn();
      }
      return null;
    } catch (error) {
      return failureText(error);
    }
  };

  return (
    <SignInCard languages>
      <h1 className="sign-in-title">{t("signIn.web.title")}</h1>
      {step.kind === "form" ? (
        <PasswordForm heading={t("signIn.web.lead")} onSignIn={(email, password) => signIn(email, password)}>
          <Link to="/pair" className="sign-in-link">
            {t("signIn.web.pairInstead")}
          </Link>
        </PasswordForm>
      ) : null}
      {step.kind === "business" ? (
        <BusinessChoice step={step} onChoose={(id) => signIn(step.email, step.password, id)} onBack={() => setStep({ kind: "form" })} />
      ) : null}
      {step.kind === "newPassword" ? (
        <NewPasswordForm
          challenge={step.challenge}
          onChanged={(password) => signIn(step.challenge.email, password)}
          onCancel={() => setStep({ kind: "form" })}
        />
      ) : null}
    </SignInCard>
  );
}

function BusinessChoice({
  step,
  onChoose,
  onBack,
}: {
  step: Extract<Step, { kind: "business" }>;
  onChoose(businessId: string): Promise<string | null>;
  onBack(): void;
}) {
  const { t } = useTranslation("auth");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const choose = async (id: string) => {
    setBusy(true);
    setError(null);
    try {
      setError(await onChoose(id));
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="sign-in-form">
      <h2 className="sign-in-subtitle">{t("signIn.web.selectBusiness")}</h2>
      <p className="sign-in-lead">{t("signIn.web.selectBusinessLead")}</p>
      <ul className="sign-in-list">
        {step.businesses.map((business) => (
          <li key={business.id}>
            <button type="button" className="sign-in-choice" disabled={busy} onClick={() => void choose(business.id)}>
              <span>{business.name}</span>
              <span className="sign-in-hint">{business.roleSlug}</span>
            </button>
          </li>
        ))}
      </ul>
      {error ? (
        <p className="sign-in-error" role="alert">
          {error}
        </p>
      ) : null}
      <button type="button" className="sign-in-link" onClick={onBack}>
        {t("signIn.backToUsers")}
      </button>
    </div>
  );
}
