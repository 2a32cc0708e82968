// Setting, changing and removing the person's PIN, under the PIN rule; the
// till's PIN sign-in takes the new PIN at once.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { pinProblem, pinShapeValid } from "../../../domain/account/pin-rule";
import { toast } from "../../../platform/notify/toast-store";
import { usePage } from "../../../platform/session/page-objects";
import { myProfileQuery } from "./account-queries";
import { Field, serverWords } from "./page-fields";
import { SettingsCard } from "../settings-page";

const EMPTY = { current: "", proposed: "", confirm: "" };

function PinInput({ id, value, onChange, invalid }: { id: string; value: string; onChange(v: string): void; invalid?: boolean }) {
  return (
    <input
      id={id}
      type="password"
      inputMode="numeric"
      autoComplete="off"
      maxLength={6}
      dir="ltr"
      value={value}
      aria-invalid={invalid}
      onChange={(e) => onChange(e.target.value)}
    />
  );
}

export function PinSection() {
  const { t } = useTranslation("pos");
  const page = usePage();
  const queries = useQueryClient();
  const options = myProfileQuery(page.server);
  const hasPin = useQuery(options).data?.hasPin ?? false;
  const [typed, setTyped] = useState(EMPTY);
  const [message, setMessage] = useState<string | null>(null);
  const done = (pinNow: boolean, text: string) => {
    setTyped(EMPTY);
    setMessage(null);
    page.session.getState().setUser({ hasPin: pinNow });
    void queries.invalidateQueries({ queryKey: options.queryKey });
    toast.success(text);
  };
  const change = useMutation({
    mutationFn: (input: { currentPin?: string; newPin: string }) => page.server.auth.changeMyPin.mutate(input),
    meta: { ownsErrors: true },
    onSuccess: () => done(true, t(hasPin ? "accountPage.pin.changed" : "accountPage.pin.set")),
    onError: (error) => toast.error(t("accountPage.pin.failed"), serverWords(error)),
  });
  const remove = useMutation({
    mutationFn: (currentPin: string) => page.server.auth.removeMyPin.mutate({ currentPin }),
    meta: { ownsErrors: true },
    onSuccess: () => done(false, t("accountPage.pin.removed")),
    onError: (error) => toast.error(t("accountPage.pin.removeFailed"), serverWords(error)),
  });
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const problem = pinProblem(typed.proposed);
    if (typed.proposed !== typed.confirm) return setMessage(t("accountPage.pin.mismatch"));
    if (problem) return setMessage(t(problem === "format" ? "accountPage.pin.format" : "accountPage.pin.tooEasy"));
    setMessage(null);
    change.mutate(hasPin ? { currentPin: typed.current, newPin: typed.proposed } : { newPin: typed.proposed });
  };
  const removePin = () => {
    if (!pinShapeValid(typed.current)) return setMessage(t("accountPage.pin.format"));
    setMessage(null);
    remove.mutate(typed.current);
  };
  const busy = change.isPending || remove.isPending;
  const set = (key: keyof typeof EMPTY) => (value: string) => setTyped({ ...typed, [key]: value });
  return (
    <SettingsCard title={t("accountPage.pin.title")} description={t("accountPage.pin.description")}>
      <form className="settings-pages-grid" onSubmit={submit} noValidate>
        {hasPin ? (
          <>
            <Field label={t("accountPage.pin.current")} htmlFor="pin-current">
              <PinInput id="pin-current" value={typed.current} onChange={set("current")} />
            </Field>
            <span />
          </>
        ) : null}
        <Field label={t("accountPage.pin.proposed")} htmlFor="pin-proposed">
          <PinInput id="pin-proposed" value={typed.proposed} onChange={set("proposed")} invalid={message !== null} />
        </Field>
        <Field label={t("accountPage.pin.confirm")} htmlFor="pin-confirm" message={message}>
          <PinInput id="pin-confirm" value={typed.confirm} onChange={set("confirm")} invalid={message !== null} />
        </Field>
        <div className="settings-pages-actions" style={{ gridColumn: "1 / -1" }}>
          {hasPin ? (
            <button type="button" className="settings-button is-danger" disabled={busy} onClick={removePin}>
              {t("accountPage.pin.remove")}
            </button>
          ) : null}
          <button type="submit" className="settings-button is-primary" disabled={busy || !typed.proposed}>
            {t(hasPin ? "accountPage.pin.submitChange" : "accountPage.pin.submitSet")}
          </button>
        </div>
      </form>
    </SettingsCard>
  );
}
