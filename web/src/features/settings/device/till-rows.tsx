// The rows only a till has: the register it sells on, the terminal it is
// paired as, and whether it prints the documents the back office sends to a
// print station. The switch is kept with the printer settings of the device.
import { useQuery } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { usePrinterStore } from "../../../platform/printing/printer-store";
import { registersQuery } from "../../../platform/server/queries";
import { usePage } from "../../../platform/session/page-objects";
import { useTillSession } from "../../../platform/session/till-session";
import { saveSettings } from "./printer-settings";

function RegisterValue() {
  const { t } = useTranslation("pos");
  const page = usePage();
  const terminal = page.terminal.use().terminal;
  const chosen = useTillSession((state) => state.registerId);
  const registerId = chosen ?? terminal?.registerId ?? null;
  const registers = useQuery({ ...registersQuery(page.server), enabled: registerId !== null });
  if (registerId === null) return <span className="device-muted">{t("devicePage.till.noRegister")}</span>;
  const register = registers.data?.find((entry) => entry.id === registerId);
  if (register) return <span>{register.locationName ? `${register.name} · ${register.locationName}` : register.name}</span>;
  return <span className="device-muted">{registers.isPending ? "…" : registerId}</span>;
}

export function TillRows() {
  const { t } = useTranslation("pos");
  const page = usePage();
  const terminal = page.terminal.use().terminal;
  const printStation = usePrinterStore((state) => state.isPrintStation);
  return (
    <section className="device-card" aria-labelledby="device-till-title">
      <header className="device-card-head">
        <h2 id="device-till-title">{t("devicePage.till.title")}</h2>
      </header>
      <ul className="device-rows">
        <li className="device-row">
          <div className="device-row-main">
            <span className="device-row-title">{t("devicePage.till.register")}</span>
            <RegisterValue />
          </div>
        </li>
        <li className="device-row">
          <div className="device-row-main">
            <span className="device-row-title">{t("devicePage.till.terminal")}</span>
            {terminal ? (
              <span>
                {t("devicePage.till.pairedTo", { business: terminal.businessName })}
                {" · "}
                <bdi dir="ltr" className="device-muted">
                  {terminal.terminalId}
                </bdi>
              </span>
            ) : (
              <span className="device-muted">{t("devicePage.till.notPaired")}</span>
            )}
          </div>
        </li>
        <li className="device-row">
          <label className="device-switch is-row">
            <span className="device-row-main">
              <span className="device-row-title">{t("devicePage.till.printStation")}</span>
              <span className="device-muted">{t("devicePage.till.printStationHint")}</span>
            </span>
            <input
              type="checkbox"
              checked={printStation}
              onChange={(event) => {
                const on = event.currentTarget.checked;
                saveSettings((settings) => ({ ...settings, isPrintStation: on }), t("devicePage.saveFailed"));
              }}
            />
          </label>
        </li>
      </ul>
    </section>
  );
}
