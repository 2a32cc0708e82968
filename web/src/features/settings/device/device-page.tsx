// The settings page "This device": the printers this till prints on, role by
// role, the discovery that finds them and the Bluetooth LE link, a test page
// per role; in a till session the register, the paired terminal and whether
// this till prints the back office's documents; and the Updates section,
// which the route hands in.
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { usePage } from "../../../platform/session/page-objects";
import { SettingsPage } from "../settings-page";
import { PrintersCard } from "./printers-card";
import { TillRows } from "./till-rows";
import "./device.css";

export function DevicePage({ updates }: { updates?: ReactNode }) {
  const { t } = useTranslation("pos");
  const inTill = usePage().session((state) => state.sessionType) === "terminal";
  return (
    <SettingsPage title={t("devicePage.title")} description={t("devicePage.subtitle")}>
      <PrintersCard />
      {inTill ? <TillRows /> : null}
      {updates ? <div className="device-card">{updates}</div> : null}
    </SettingsPage>
  );
}
