// Finding printers: one search runs the three discovery commands, the found
// printers are listed in their order, each can be taken for a role, and a
// Bluetooth LE printer is linked before it prints. A search cannot start
// while one is under way.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "../../../platform/notify/toast-store";
import { PRINTER_ROLES, usePrinterStore, type PrinterRole } from "../../../platform/printing/printer-store";
import { callCommand } from "../../../platform/shell/commands";
import { useShellEvent } from "../../../platform/shell/events";
import { shellObject } from "../../../platform/shell/shell-object";
import { readIncludeAllSerial, writeIncludeAllSerial } from "./device-prefs";
import { discoverPrinters, type Discovery, type FoundPrinter } from "./discovery";
import { assignFound, rolesOf } from "./printer-roles";
import { saveSettings } from "./printer-settings";

function useBleLink() {
  const [linked, setLinked] = useState<string | null>(null);
  const assigned = usePrinterStore((state) => Object.values(state.assignments).find((p) => p?.connection.type === "bluetoothLe"));
  const assignedAddress = assigned?.connection.address ?? null;
  useEffect(() => {
    let live = true;
    // The till holds one link; when it is up, it is the assigned printer's.
    callCommand("get_ble_connection_status").then(
      (up) => live && setLinked(up === true ? assignedAddress : null),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [assignedAddress]);
  useShellEvent("printer-alert", (payload) => {
    if ((payload as { alertType?: unknown } | null)?.alertType === "ble_disconnected") setLinked(null);
  });
  return [linked, setLinked] as const;
}

function FoundRow({ found, canEdit, linked, onLink }: { found: FoundPrinter; canEdit: boolean; linked: boolean; onLink(): void }) {
  const { t, i18n } = useTranslation("pos");
  const assignments = usePrinterStore((state) => state.assignments);
  const roles = rolesOf(assignments, found);
  const assign = (role: PrinterRole) => {
    if (saveSettings((settings) => assignFound(settings, role, found), t("devicePage.saveFailed")))
      toast.success(t("devicePage.assigned", { printer: found.name, role: t(`devicePage.roles.${role}`) }));
  };
  return (
    <li className="device-row" data-kind={found.kind}>
      <div className="device-row-main">
        <span className="device-row-title">{found.name}</span>
        <span className="device-muted">
          {t(`devicePage.kinds.${found.kind}`)}
          {" · "}
          <bdi dir="ltr">{found.connection.address}</bdi>
          {found.isVirtual ? ` · ${t("devicePage.virtual")}` : ""}
        </span>
        {roles.length > 0 ? (
          <span className="device-muted">
            {t("devicePage.usedFor", {
              roles: new Intl.ListFormat(i18n.language, { type: "conjunction" }).format(roles.map((role) => t(`devicePage.roles.${role}`))),
            })}
          </span>
        ) : null}
      </div>
      <div className="device-row-actions">
        {found.kind === "bluetoothLe" ? (
          <button type="button" className="settings-button" onClick={onLink}>
            {t(linked ? "devicePage.ble.disconnect" : "devicePage.ble.connect")}
          </button>
        ) : null}
        {canEdit ? (
          <select
            className="device-select"
            aria-label={t("devicePage.useFor", { printer: found.name })}
            value=""
            onChange={(event) => {
              const role = event.currentTarget.value as PrinterRole;
              if (role) assign(role);
            }}
          >
            <option value="">{t("devicePage.useForPlaceholder")}</option>
            {PRINTER_ROLES.map((role) => (
              <option key={role} value={role}>
                {t(`devicePage.roles.${role}`)}
              </option>
            ))}
          </select>
        ) : null}
      </div>
    </li>
  );
}

export function DiscoverySection({ canEdit }: { canEdit: boolean }) {
  const { t } = useTranslation("pos");
  const [includeAllSerial, setIncludeAllSerial] = useState(readIncludeAllSerial);
  const [searching, setSearching] = useState(false);
  const [found, setFound] = useState<Discovery | null>(null);
  const [linked, setLinked] = useBleLink();
  const search = async () => {
    if (searching) return;
    setSearching(true);
    try {
      setFound(
        await discoverPrinters((command, args) => callCommand(command, args as never), {
          includeAllSerial,
          demoPrinter: shellObject()?.demoPrinter,
        }),
      );
    } finally {
      setSearching(false);
    }
  };
  const link = async (printer: FoundPrinter) => {
    const address = printer.connection.address;
    try {
      if (linked === address) {
        await callCommand("disconnect_ble_printer");
        setLinked(null);
        toast.success(t("devicePage.ble.disconnected", { printer: printer.name }));
      } else {
        await callCommand("connect_ble_printer", { deviceId: address, deviceName: printer.name });
        setLinked(address);
        toast.success(t("devicePage.ble.connected", { printer: printer.name }));
      }
    } catch (error) {
      toast.error(t("devicePage.ble.failed"), error instanceof Error ? error.message : String(error));
    }
  };
  return (
    <section className="device-discovery" aria-labelledby="device-discovery-title">
      <div className="device-card-head is-row">
        <h3 id="device-discovery-title">{t("devicePage.discovery.title")}</h3>
        <button type="button" className="settings-button is-primary" disabled={searching} onClick={() => void search()}>
          {t(searching ? "devicePage.discovery.searching" : "devicePage.discovery.search")}
        </button>
      </div>
      <label className="device-switch">
        <input
          type="checkbox"
          checked={includeAllSerial}
          onChange={(event) => {
            const on = event.currentTarget.checked;
            setIncludeAllSerial(on);
            writeIncludeAllSerial(on);
          }}
        />
        <span>{t("devicePage.discovery.includeAllSerial")}</span>
      </label>
      {found && found.printers.length === 0 ? (
        <div className="device-note" role="status">
          <p>{t("devicePage.discovery.none")}</p>
          {found.error ? (
            <p className="device-muted">
              {t("devicePage.discovery.failed")}: {found.error}
            </p>
          ) : null}
        </div>
      ) : null}
      {found && found.printers.length > 0 ? (
        <ul className="device-rows" aria-label={t("devicePage.discovery.found")}>
          {found.printers.map((printer) => (
            <FoundRow
              key={printer.key}
              found={printer}
              canEdit={canEdit}
              linked={linked === printer.connection.address}
              onLink={() => void link(printer)}
            />
          ))}
        </ul>
      ) : null}
    </section>
  );
}
