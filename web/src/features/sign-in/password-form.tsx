// The e-mail and password form of both sign-ins, checked before it is sent.
import { useState, type FormEvent, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { EmailField, FormError, PasswordField, SubmitButton } from "./form-parts";
import { isValidEmail } from "./rules";

export interface PasswordFormProps {
  heading: string;
  lead?: string;
  /** Sends the sign-in; resolves with the sentence to show, or null. */
  onSignIn(email: string, password: string): Promise<string | null>;
  children?: ReactNode;
}

export function PasswordForm({ heading, lead, onSignIn, children }: PasswordFormProps) {
  const { t } = useTranslation("auth");
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    if (!email.trim() || !password) return setError(t("signIn.password.required"));
    if (!isValidEmail(email)) return setError(t("signIn.invalidEmail"));
    setError(null);
    setBusy(true);
    try {
      setError(await onSignIn(email.trim(), password));
    } finally {
      setBusy(false);
    }
  };

  return (
    <form className="sign-in-form" onSubmit={(event) => void submit(event)} noValidate>
      <h2 className="sign-in-subtitle">{heading}</h2>
      {lead ? <p className="sign-in-lead">{lead}</p> : null}
      <EmailField label={t("signIn.password.email")} value={email} onChange={setEmail} />
      <PasswordField
        label={t("signIn.password.password")}
        autoComplete="current-password"
        value={password}
        placeholder={t("signIn.password.passwordPlaceholder")}
        onChange={setPassword}
      />
      <FormError error={error} />
      <SubmitButton busy={busy}>{t("signIn.password.submit")}</SubmitButton>
      {children}
    </form>
  );
}
