// The rows only a till has: the register it sells on, the terminal it is
// paired as, and whether it prints the documents the back office sends to a
// print station. The switch is kept with the printer settings of the device.
import { useQuery } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { usePrinterStore } from "../../../platform/printing/printer-store";
import { registersQuery } from "../../../platform/server/queries";
import { usePage } from "../../../platform/session/page-objects";
import { useTillSession } from "../../../platform/session/till-session";
import { SettingsCard, SettingsRow } from "../settings-page";
import { saveSettings } from "./printer-settings";

function RegisterValue() {
  const { t } = useTranslation("pos");
  const page = usePage();
  const terminal = page.terminal.use().terminal;
  const chosen = useTillSession((state) => state.registerId);
  const registerId = chosen ?? terminal?.registerId ?? null;
  const registers = useQuery({ ...registersQuery(page.server), enabled: registerId !== null });
  if (registerId === null) return <span>{t("devicePage.till.noRegister")}</span>;
  const register = registers.data?.find((entry) => entry.id === registerId);
  if (register) return <span>{register.locationName ? `${register.name} · ${register.locationName}` : register.name}</span>;
  return <span>{registers.isPending ? "…" : registerId}</span>;
}

export function TillRows() {
  const { t } = useTranslation("pos");
  const page = usePage();
  const terminal = page.terminal.use().terminal;
  const printStation = usePrinterStore((state) => state.isPrintStation);
  return (
    <SettingsCard title={t("devicePage.till.title")}>
      <SettingsRow title={t("devicePage.till.register")} value={<RegisterValue />} />
      <SettingsRow
        title={t("devicePage.till.terminal")}
        value={
          terminal ? (
            <span>
              {t("devicePage.till.pairedTo", { business: terminal.businessName })}
              {" · "}
              <bdi dir="ltr">{terminal.terminalId}</bdi>
            </span>
          ) : (
            t("devicePage.till.notPaired")
          )
        }
      />
      <SettingsRow
        title={<label htmlFor="device-print-station">{t("devicePage.till.printStation")}</label>}
        description={t("devicePage.till.printStationHint")}
        control={
          <input
            id="device-print-station"
            type="checkbox"
            className="settings-switch"
            checked={printStation}
            onChange={(event) => {
              const on = event.currentTarget.checked;
              saveSettings((settings) => ({ ...settings, isPrintStation: on }), t("devicePage.saveFailed"));
            }}
          />
        }
      />
    </SettingsCard>
  );
}
