// Account information (role, PIN, member since) and the personal information
// the person may change themselves: name and phone; the email is fixed here.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { personalChanges } from "../../../domain/account/profile-changes";
import { phoneValid } from "../../../domain/business-profile/profile-form";
import { toast } from "../../../platform/notify/toast-store";
import { usePage } from "../../../platform/session/page-objects";
import { myProfileQuery } from "./account-queries";
import { Field } from "./page-fields";
import { SettingsCard, SettingsRow } from "../settings-page";

export function AccountInformation() {
  const { t, i18n } = useTranslation("pos");
  const page = usePage();
  const profile = useQuery(myProfileQuery(page.server)).data;
  if (!profile) return null;
  const since = new Intl.DateTimeFormat(i18n.language, { dateStyle: "long" }).format(profile.memberSince);
  const rows: [string, string][] = [
    [t("accountPage.info.role"), profile.roleName],
    [t("accountPage.info.pin"), t(profile.hasPin ? "accountPage.info.pinSet" : "accountPage.info.pinNotSet")],
    [t("accountPage.info.memberSince"), since],
  ];
  return (
    <SettingsCard title={t("accountPage.info.title")}>
      {rows.map(([label, value]) => (
        <SettingsRow key={label} title={label} value={value} />
      ))}
    </SettingsCard>
  );
}

export function PersonalInformation() {
  const { t } = useTranslation("pos");
  const page = usePage();
  const queries = useQueryClient();
  const options = myProfileQuery(page.server);
  const profile = useQuery(options).data;
  const loaded = { name: profile?.name ?? "", phone: profile?.phone ?? "" };
  const [typed, setTyped] = useState(loaded);
  useEffect(() => setTyped({ name: profile?.name ?? "", phone: profile?.phone ?? "" }), [profile?.name, profile?.phone]);
  const save = useMutation({
    mutationFn: (changes: { name?: string; phone?: string }) => page.server.auth.updateMyProfile.mutate(changes),
    meta: { ownsErrors: true },
    onSuccess: (answer) => {
      page.session.getState().setUser({ name: answer.name });
      void queries.invalidateQueries({ queryKey: options.queryKey });
      toast.success(t("accountPage.personal.saved"));
    },
    onError: () => toast.error(t("accountPage.personal.failed")),
  });
  const phoneWrong = typed.phone.trim() !== "" && !phoneValid(typed.phone);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const changes = personalChanges(loaded, typed, phoneValid);
    if (Object.keys(changes).length > 0) save.mutate(changes);
  };
  return (
    <SettingsCard title={t("accountPage.personal.title")}>
      <form className="settings-pages-grid" onSubmit={submit} noValidate>
        <Field label={t("accountPage.personal.name")} htmlFor="account-name">
          <input id="account-name" value={typed.name} onChange={(e) => setTyped({ ...typed, name: e.target.value })} maxLength={100} />
        </Field>
        <Field
          label={t("accountPage.personal.phone")}
          htmlFor="account-phone"
          message={phoneWrong ? t("accountPage.personal.phoneInvalid") : null}
        >
          <input
            id="account-phone"
            type="tel"
            dir="ltr"
            value={typed.phone}
            aria-invalid={phoneWrong}
            onChange={(e) => setTyped({ ...typed, phone: e.target.value })}
          />
        </Field>
        <Field label={t("accountPage.personal.email")} htmlFor="account-email" hint={t("accountPage.personal.emailFixed")}>
          <input id="account-email" value={profile?.email ?? ""} readOnly dir="ltr" />
        </Field>
        <div className="settings-pages-actions" style={{ gridColumn: "1 / -1" }}>
          <button type="submit" className="settings-button is-primary" disabled={save.isPending || !profile}>
            {t("accountPage.save")}
          </button>
        </div>
      </form>
    </SettingsCard>
  );
}
