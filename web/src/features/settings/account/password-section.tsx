// Changing the person's password: the policy's first unmet sentence, then
// the server's answer — sign in again, or this device kept with a new
// refresh token and a word on the other devices.
import { useMutation } from "@tanstack/react-query";
import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { PASSWORD_MIN_LENGTH, passwordProblem } from "../../../domain/account/password-policy";
import { toast } from "../../../platform/notify/toast-store";
import { usePage } from "../../../platform/session/page-objects";
import { requestSignOut } from "../../../platform/session/sign-out";
import { Field, serverWords } from "./page-fields";
import { SettingsCard } from "../settings-page";

const EMPTY = { current: "", proposed: "", confirm: "" };

export function PasswordSection() {
  const { t } = useTranslation("pos");
  const page = usePage();
  const [typed, setTyped] = useState(EMPTY);
  const [message, setMessage] = useState<string | null>(null);
  const change = useMutation({
    mutationFn: (input: { previousPassword: string; proposedPassword: string; currentRefreshToken: string }) =>
      page.server.auth.changePassword.mutate(input),
    meta: { ownsErrors: true },
    onSuccess: (answer) => {
      setTyped(EMPTY);
      if (answer.signInAgain) {
        toast.warning(t("accountPage.password.signInAgain"));
        requestSignOut();
        return;
      }
      const state = page.session.getState();
      if (answer.refreshToken && state.token) state.setToken(state.token, answer.refreshToken);
      const others = answer.otherSessionsEnded ? "accountPage.password.othersEnded" : "accountPage.password.othersMayRemain";
      toast.success(t("accountPage.password.changed"), t(others));
    },
    onError: (error) => toast.error(t("accountPage.password.failed"), serverWords(error)),
  });
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const problem = passwordProblem(typed.proposed);
    if (typed.proposed !== typed.confirm) return setMessage(t("accountPage.password.mismatch"));
    if (problem) return setMessage(t(`accountPage.password.policy.${problem}`, { min: PASSWORD_MIN_LENGTH }));
    setMessage(null);
    change.mutate({
      previousPassword: typed.current,
      proposedPassword: typed.proposed,
      currentRefreshToken: page.session.getState().refreshToken ?? "",
    });
  };
  const input = (key: keyof typeof EMPTY, autoComplete: string) => (
    <input
      id={`password-${key}`}
      type="password"
      autoComplete={autoComplete}
      value={typed[key]}
      aria-invalid={key !== "current" && message !== null}
      onChange={(e) => setTyped({ ...typed, [key]: e.target.value })}
    />
  );
  return (
    <SettingsCard title={t("accountPage.password.title")} description={t("accountPage.password.summary")}>
      <form className="settings-pages-grid" onSubmit={submit} noValidate>
        <Field label={t("accountPage.password.current")} htmlFor="password-current">
          {input("current", "current-password")}
        </Field>
        <span />
        <Field label={t("accountPage.password.proposed")} htmlFor="password-proposed">
          {input("proposed", "new-password")}
        </Field>
        <Field label={t("accountPage.password.confirm")} htmlFor="password-confirm" message={message}>
          {input("confirm", "new-password")}
        </Field>
        <div className="settings-pages-actions" style={{ gridColumn: "1 / -1" }}>
          <button type="submit" className="settings-button is-primary" disabled={change.isPending || !typed.current || !typed.proposed}>
            {t("accountPage.password.submit")}
          </button>
        </div>
      </form>
    </SettingsCard>
  );
}
