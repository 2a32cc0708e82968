// The business profile page ("/settings/general"): the business's name,
// type, contacts, address, logo and social handles, checked on save and
// saved in order (the default phone country first), with the unsaved-changes
// guard, and the "Selling offline" switch below.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import {
  profileEdited,
  profileProblems,
  profileUpdate,
  type ProfileField,
  type ProfileForm,
} from "../../../domain/business-profile/profile-form";
import type { SocialPlatform } from "../../../domain/business-profile/social-handles";
import { refusalSubject } from "../../../domain/account/permissions";
import { MissingPermissionPanel } from "../../../platform/access/refusal";
import { toast } from "../../../platform/notify/toast-store";
import { errorCode } from "../../../domain/lib/call-error";
import { usePage } from "../../../platform/session/page-objects";
import { serverWords } from "../account/page-fields";
import { SettingsCard, SettingsPage } from "../settings-page";
import { businessProfileQuery, formOf, phoneCountryQuery } from "./business-queries";
import { LogoField } from "./logo-field";
import { OfflineSelling } from "./offline-selling";
import { ProfileFields } from "./profile-fields";
import { SocialFields } from "./social-fields";
import { UnsavedChangesGuard } from "../../../platform/kit/forms/unsaved-guard";
import "../account/settings-pages.css";

type Problems = Partial<Record<ProfileField, string>>;

function useProblemTexts() {
  const { t } = useTranslation("pos");
  return (form: ProfileForm): Problems => {
    const found = profileProblems(form);
    const texts: Problems = {};
    for (const [field, problem] of Object.entries(found) as [ProfileField, string][]) {
      texts[field] = t(`businessProfile.problems.${problem}`, { label: t("businessProfile.fields.name") });
    }
    return texts;
  };
}

function ProfileEditor({ loaded, currency }: { loaded: ProfileForm; currency: string }) {
  const { t } = useTranslation("pos");
  const page = usePage();
  const queries = useQueryClient();
  const problemTexts = useProblemTexts();
  const [saved, setSaved] = useState(loaded);
  const [form, setForm] = useState(loaded);
  const [problems, setProblems] = useState<Problems>({});
  const save = useMutation({
    mutationFn: async (next: ProfileForm) => {
      if (next.defaultPhoneCountry !== saved.defaultPhoneCountry) {
        await page.server.business.defaultPhoneCountry.set.mutate({ iso: next.defaultPhoneCountry });
      }
      return page.server.business.updateProfile.mutate(profileUpdate(next));
    },
    meta: { ownsErrors: true },
    onSuccess: (_answer, next) => {
      setSaved(next);
      void queries.invalidateQueries({ queryKey: businessProfileQuery(page.server).queryKey });
      void queries.invalidateQueries({ queryKey: phoneCountryQuery(page.server).queryKey });
      toast.success(t("businessProfile.saved"));
    },
    onError: (error) => toast.error(t("businessProfile.saveFailed"), serverWords(error)),
  });
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const found = problemTexts(form);
    setProblems(found);
    if (Object.keys(found).length === 0) save.mutate(form);
  };
  const social = Object.fromEntries(
    Object.entries(problems)
      .filter(([field]) => field.startsWith("social."))
      .map(([field, text]) => [field.slice("social.".length), text]),
  ) as Partial<Record<SocialPlatform, string>>;
  const edited = profileEdited(form, saved);
  return (
    <form onSubmit={submit} noValidate className="settings-pages-stack">
      <UnsavedChangesGuard dirty={edited && !save.isPending} />
      <SettingsCard title={t("businessProfile.sections.identity")}>
        <LogoField logoUrl={form.logoUrl} onChange={(logoUrl) => setForm((f) => ({ ...f, logoUrl }))} disabled={save.isPending} />
        <ProfileFields form={form} currency={currency} problems={problems} onChange={(change) => setForm((f) => ({ ...f, ...change }))} />
      </SettingsCard>
      <SettingsCard title={t("businessProfile.sections.social")} description={t("businessProfile.social.description")}>
        <SocialFields
          social={form.social}
          problems={social}
          onChange={(platform, value) => setForm((f) => ({ ...f, social: { ...f.social, [platform]: value } }))}
        />
      </SettingsCard>
      <div className="settings-pages-actions">
        <button type="button" className="settings-button" disabled={!edited || save.isPending} onClick={() => setForm(saved)}>
          {t("businessProfile.discard")}
        </button>
        <button type="submit" className="settings-button is-primary" disabled={!edited || save.isPending}>
          {t("businessProfile.save")}
        </button>
      </div>
    </form>
  );
}

export function BusinessProfilePage() {
  const { t } = useTranslation("pos");
  const page = usePage();
  const user = page.session((state) => state.user);
  const profile = useQuery(businessProfileQuery(page.server));
  const country = useQuery(phoneCountryQuery(page.server));
  const [loaded, setLoaded] = useState<ProfileForm | null>(null);
  useEffect(() => {
    if (profile.data && country.data && !loaded) setLoaded(formOf(profile.data, country.data.iso));
  }, [profile.data, country.data, loaded]);
  const failure = profile.error ?? country.error;
  return (
    <SettingsPage title={t("businessProfile.title")} description={t("businessProfile.description")}>
      {failure && errorCode(failure) === "FORBIDDEN" ? (
        <MissingPermissionPanel subject={refusalSubject(failure.message) ?? null} user={user} />
      ) : failure ? (
        <p className="settings-pages-error" role="alert">
          {serverWords(failure)}
        </p>
      ) : loaded ? (
        <ProfileEditor loaded={loaded} currency={profile.data?.currency ?? ""} />
      ) : (
        <p className="settings-pages-muted">{t("businessProfile.loading")}</p>
      )}
      <OfflineSelling />
    </SettingsPage>
  );
}
