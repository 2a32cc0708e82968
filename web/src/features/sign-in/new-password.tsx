// The forced new password after an administrator reset it: the person
// chooses one only they know, then is signed in with it.
import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { FormError, PasswordField, SubmitButton } from "./form-parts";
import { usePage } from "../../platform/session/page-objects";
import { failureText } from "./sign-in-answer";

export const NEW_PASSWORD_MIN_LENGTH = 8;

export interface NewPasswordChallenge {
  email: string;
  temporaryPassword: string;
  challengeSession: string;
}

export type NewPasswordProblem = "short" | "mismatch" | "sameAsTemporary";

export function newPasswordProblem(password: string, confirmation: string, temporary: string): NewPasswordProblem | null {
  if (password.length < NEW_PASSWORD_MIN_LENGTH) return "short";
  if (password !== confirmation) return "mismatch";
  if (password === temporary) return "sameAsTemporary";
  return null;
}

export interface NewPasswordFormProps {
  challenge: NewPasswordChallenge;
  /** Signs in again with the new password; resolves with the sentence to show, or null. */
  onChanged(newPassword: string): Promise<string | null>;
  onCancel(): void;
}

export function NewPasswordForm({ challenge, onChanged, onCancel }: NewPasswordFormProps) {
  const { server } = usePage();
  const { t } = useTranslation("auth");
  const [password, setPassword] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    const problem = newPasswordProblem(password, confirmation, challenge.temporaryPassword);
    if (problem) return setError(t(`signIn.newPassword.problems.${problem}`));
    setError(null);
    setBusy(true);
    try {
      await server.auth.completeNewPassword.mutate({
        email: challenge.email,
        newPassword: password,
        challengeSession: challenge.challengeSession,
      });
    } catch (failure) {
      setBusy(false);
      return setError(failureText(failure));
    }
    try {
      setError(await onChanged(password));
    } finally {
      setBusy(false);
    }
  };

  return (
    <form className="sign-in-form" onSubmit={(event) => void submit(event)} noValidate>
      <h2 className="sign-in-subtitle">{t("signIn.newPassword.title")}</h2>
      <p className="sign-in-lead">{t("signIn.newPassword.lead")}</p>
      {/* Lets a password manager file the new password under the right account. */}
      <input
        type="text"
        className="visually-hidden"
        autoComplete="username"
        value={challenge.email}
        readOnly
        tabIndex={-1}
        aria-hidden="true"
      />
      <PasswordField
        label={t("signIn.newPassword.password")}
        autoComplete="new-password"
        value={password}
        placeholder={t("signIn.newPassword.passwordPlaceholder")}
        onChange={setPassword}
      />
      <PasswordField
        label={t("signIn.newPassword.confirm")}
        autoComplete="new-password"
        value={confirmation}
        placeholder={t("signIn.newPassword.confirmPlaceholder")}
        onChange={setConfirmation}
      />
      <FormError error={error} />
      <SubmitButton busy={busy}>{t("signIn.newPassword.submit")}</SubmitButton>
      <button type="button" className="sign-in-link" onClick={onCancel}>
        {t("signIn.newPassword.back")}
      </button>
    </form>
  );
}
