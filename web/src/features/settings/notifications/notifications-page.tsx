// The Notifications page: the four emails a person may choose, read from the
// server and saved together. None of them is sent yet; the language and the
// theme are under Preferences.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import type { EmailPreferences, UserSettings } from "../../../../../contract/server";
import { toast } from "../../../platform/notify/toast-store";
import { toServerCallError } from "../../../domain/lib/call-error";
import { procedureKey } from "../../../platform/server/query-client";
import { usePage } from "../../../platform/session/page-objects";
import { PageFailure } from "../page-failure";
import { SettingsCard, SettingsPage, SettingsRow } from "../settings-page";

export const EMAIL_KINDS = [
  "orderUpdates",
  "promotions",
  "newsletter",
  "systemAlerts",
] as const satisfies readonly (keyof EmailPreferences)[];

const sameChoices = (a: EmailPreferences, b: EmailPreferences) => EMAIL_KINDS.every((kind) => a[kind] === b[kind]);

function Switches({ loaded, userId }: { loaded: UserSettings; userId: string }) {
  const { t } = useTranslation("admin");
  const { server } = usePage();
  const queryClient = useQueryClient();
  const [choices, setChoices] = useState<EmailPreferences>(loaded.preferences);
  useEffect(() => setChoices(loaded.preferences), [loaded]);
  const save = useMutation({
    mutationKey: procedureKey("settings.updateUserPreferences"),
    mutationFn: (preferences: EmailPreferences) => server.settings.updateUserPreferences.mutate({ userId, preferences }),
    onSuccess: (answer) => {
      queryClient.setQueryData(procedureKey("settings.getUserSettings"), answer);
      toast.success(t("settingsApp.notifications.saved"));
    },
    onError: (error) => toast.error(t("settingsApp.notifications.saveFailed"), toServerCallError(error).message),
  });
  return (
    <>
      <SettingsCard>
        {EMAIL_KINDS.map((kind) => (
          <SettingsRow
            key={kind}
            icon="bell"
            id={`email-${kind}`}
            title={t(`settingsApp.notifications.kinds.${kind}`)}
            description={t(`settingsApp.notifications.kindDesc.${kind}`)}
            control={
              <input
                type="checkbox"
                role="switch"
                className="settings-switch"
                aria-labelledby={`email-${kind}`}
                checked={choices[kind]}
                onChange={(event) => setChoices({ ...choices, [kind]: event.currentTarget.checked })}
              />
            }
          />
        ))}
      </SettingsCard>
      <div className="settings-actions">
        <button
          type="button"
          className="settings-button is-primary"
          disabled={save.isPending || sameChoices(choices, loaded.preferences)}
          onClick={() => save.mutate(choices)}
        >
          {t("settingsApp.notifications.save")}
        </button>
      </div>
    </>
  );
}

export function NotificationsPage() {
  const { t } = useTranslation("admin");
  const { server, session } = usePage();
  const userId = session((state) => state.user?.id ?? null);
  const settings = useQuery({
    queryKey: procedureKey("settings.getUserSettings"),
    queryFn: () => server.settings.getUserSettings.query(),
    enabled: userId !== null,
    retry: false,
  });
  let body: React.ReactNode;
  if (userId === null)
    body = (
      <p className="settings-error" role="alert">
        {t("settingsApp.notifications.noUser")}
      </p>
    );
  else if (settings.isError) body = <PageFailure error={settings.error} text={t("settingsApp.notifications.loadFailed")} />;
  else if (!settings.data) body = <div className="settings-card settings-loading" aria-busy="true" />;
  else body = <Switches loaded={settings.data} userId={userId} />;
  return (
    <SettingsPage title={t("settingsApp.items.notifications")} description={t("settingsApp.notifications.description")}>
      <p className="settings-note">{t("settingsApp.notifications.notSentYet")}</p>
      {body}
    </SettingsPage>
  );
}
