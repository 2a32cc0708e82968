// Signing in on the till with an e-mail address and a PIN, for people who
// have no tile here yet.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { usePage } from "../../platform/session/page-objects";
import { completePinSignIn } from "../../platform/session/pin-sign-in";
import { PinPad } from "./pin-pad/pin-pad";
import { EmailField } from "./form-parts";
import { isValidEmail } from "./rules";
import { failureCode } from "./sign-in-answer";

export function EmailPinMode({ onBack }: { onBack(): void }) {
  const { server, session } = usePage();
  const { t } = useTranslation("auth");
  const [email, setEmail] = useState("");
  const [remember, setRemember] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const submit = async (pin: string) => {
    setError(null);
    if (!isValidEmail(email)) {
      setError(t("signIn.invalidEmail"));
      return;
    }
    setBusy(true);
    try {
      const answer = await server.auth.posTerminalPinLoginByEmail.mutate({ email: email.trim(), pin, remember });
      await completePinSignIn(session, answer, pin);
    } catch (failure) {
      setError(failureCode(failure) === "TOO_MANY_REQUESTS" ? t("signIn.emailPin.tooMany") : t("signIn.emailPin.failed"));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="sign-in-form has-pin-pad">
      <div className="sign-in-side">
        <p className="sign-in-lead">{t("signIn.emailPin.lead")}</p>
        <EmailField label={t("signIn.password.email")} value={email} onChange={setEmail} />
        <label className="sign-in-check">
          <input type="checkbox" checked={remember} onChange={(event) => setRemember(event.target.checked)} />
          <span>{t("signIn.emailPin.remember")}</span>
        </label>
        <p className="sign-in-hint">{t("signIn.emailPin.rememberHint")}</p>
        <button type="button" className="sign-in-link" onClick={onBack}>
          {t("signIn.backToUsers")}
        </button>
      </div>
      <PinPad onSubmit={(pin) => void submit(pin)} busy={busy} error={error} />
    </div>
  );
}
