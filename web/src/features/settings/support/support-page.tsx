// The Support page: contact, the status page, feedback and a report of
// slowness (each a form the server opens for this page), About in the till,
// and the app's version.
import { useLocation } from "@tanstack/react-router";
import { useTranslation } from "react-i18next";
import { APP_VERSION } from "../../../platform/config/build";
import { toast } from "../../../platform/notify/toast-store";
import { usePage } from "../../../platform/session/page-objects";
import { openFeedback, STATUS_PAGE, SUPPORT_MAIL, type FeedbackKind } from "../../../platform/settings/support-links";
import { openExternalLink } from "../../../platform/shell/links";
import { raiseOpenAbout } from "../../../platform/shell/open-about";
import { isDesktop } from "../../../platform/shell/platform";
import { SettingsCard, SettingsPage, SettingsRow } from "../settings-page";

export function SupportPage() {
  const { t, i18n } = useTranslation("admin");
  const { server } = usePage();
  const { pathname } = useLocation();
  const open = (address: string) => {
    void openExternalLink(address).then((opened) => {
      if (!opened) toast.error(t("settingsApp.support.linkFailed"));
    });
  };
  const feedback = (kind: FeedbackKind) => {
    void openFeedback(kind, server, i18n.language, pathname).then(({ opened }) => {
      if (!opened) toast.error(t("settingsApp.support.feedbackFailed"));
    });
  };
  const action = (label: string, run: () => void) => (
    <button type="button" className="settings-button" onClick={run}>
      {label}
    </button>
  );
  const row = (key: string, icon: string, control?: React.ReactNode, value?: string) => (
    <SettingsRow
      icon={icon}
      title={t(`settingsApp.rows.support.${key}`)}
      description={t(`settingsApp.desc.support.${key}`)}
      control={control}
      value={value}
    />
  );
  return (
    <SettingsPage title={t("settingsApp.items.support")} description={t("settingsApp.support.description")}>
      <SettingsCard>
        {row(
          "contact",
          "mail",
          action(t("settingsApp.support.write"), () => open(SUPPORT_MAIL)),
        )}
        {row(
          "status",
          "activity",
          action(t("settingsApp.support.open"), () => open(STATUS_PAGE)),
        )}
        {row(
          "feedback",
          "message",
          action(t("settingsApp.support.open"), () => feedback("feedback")),
        )}
        {row(
          "performance",
          "gauge",
          action(t("settingsApp.support.open"), () => feedback("slowness")),
        )}
        {isDesktop() ? (
          <SettingsRow
            icon="info"
            title={t("settingsApp.support.about")}
            description={t("settingsApp.support.aboutDesc")}
            control={action(t("settingsApp.support.open"), () => raiseOpenAbout())}
          />
        ) : null}
        {row("version", "info", undefined, APP_VERSION)}
      </SettingsCard>
    </SettingsPage>
  );
}
