// The account page: the business switcher (web application), this device,
// the tills that show the person, their account and personal information,
// their password and their PIN.
import { useTranslation } from "react-i18next";
import { usePage } from "../../../platform/session/page-objects";
import { BusinessSwitch } from "./business-switch";
import { SettingsPage } from "../settings-page";
import { PasswordSection } from "./password-section";
import { PinSection } from "./pin-section";
import { AccountInformation, PersonalInformation } from "./profile-section";
import { ThisDevice } from "./this-device";
import { TillTiles } from "./till-tiles";
import "./settings-pages.css";

export function AccountPage() {
  const { t } = useTranslation("pos");
  const web = usePage().session((state) => state.sessionType) === "web";
  return (
    <SettingsPage title={t("accountPage.title")} description={t("accountPage.description")}>
      {web ? <BusinessSwitch /> : null}
      <ThisDevice />
      <TillTiles />
      <AccountInformation />
      <PersonalInformation />
      <PasswordSection />
      <PinSection />
    </SettingsPage>
  );
}
