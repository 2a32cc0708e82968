// The printers of this till, role by role: which printer holds each role, its
// test page and letting it go; the drawer switch; and the discovery below,
// where a found printer is taken for a role. Changing them needs the store
// settings permission; looking and testing do not.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { hasPermission } from "../../../domain/account/permissions";
import { PRINTER_ROLES, usePrinterStore, type AssignedPrinter, type PrinterRole } from "../../../platform/printing/printer-store";
import { useReceiptTemplate } from "../../../platform/printing/receipt-sources";
import { usePage } from "../../../platform/session/page-objects";
import { callCommand } from "../../../platform/shell/commands";
import { isDesktop } from "../../../platform/shell/platform";
import { DiscoverySection } from "./discovery-section";
import { testPrint, unassign } from "./printer-roles";
import { saveSettings, WRITE_PERMISSION } from "./printer-settings";
import { tellTestPrint } from "./test-print-toast";

function PrinterLine({ printer }: { printer: AssignedPrinter }) {
  const { t } = useTranslation("pos");
  return (
    <span className="device-printer">
      <span>{printer.name || printer.connection.address}</span>
      <span className="device-muted">
        {t(`devicePage.kinds.${printer.connection.type}`, { defaultValue: printer.connection.type })}
        {" · "}
        <bdi dir="ltr">{printer.connection.address}</bdi>
      </span>
    </span>
  );
}

function RoleRow({ role, canEdit, desktop }: { role: PrinterRole; canEdit: boolean; desktop: boolean }) {
  const { t } = useTranslation("pos");
  const printer = usePrinterStore((state) => state.assignments[role]);
  const receiptPaper = useReceiptTemplate(desktop && role === "receipt").data?.paperWidth;
  const [testing, setTesting] = useState(false);
  const title = t(`devicePage.roles.${role}`);
  const test = async () => {
    setTesting(true);
    try {
      const outcome = await testPrint((config) => callCommand("test_print", { printer: config }), {
        printer,
        role,
        receiptPaper,
        desktop,
      });
      tellTestPrint(outcome, role, t);
    } finally {
      setTesting(false);
    }
  };
  return (
    <li className="device-row" data-role={role}>
      <div className="device-row-main">
        <span className="device-row-title">{title}</span>
        {printer ? <PrinterLine printer={printer} /> : <span className="device-muted">{t("devicePage.notAssigned")}</span>}
      </div>
      <div className="device-row-actions">
        <button
          type="button"
          className="settings-button"
          disabled={testing}
          aria-label={t("devicePage.testPrintFor", { role: title })}
          onClick={() => void test()}
        >
          {t("devicePage.testPrint")}
        </button>
        {printer && canEdit ? (
          <button
            type="button"
            className="settings-button"
            aria-label={t("devicePage.removeFor", { role: title })}
            onClick={() => saveSettings((settings) => unassign(settings, role), t("devicePage.saveFailed"))}
          >
            {t("devicePage.remove")}
          </button>
        ) : null}
      </div>
    </li>
  );
}

export function PrintersCard() {
  const { t } = useTranslation("pos");
  const user = usePage().session((state) => state.user);
  const canEdit = hasPermission(user, WRITE_PERMISSION);
  const desktop = isDesktop();
  const drawer = usePrinterStore((state) => state.openCashDrawerOnReceipt);
  return (
    <section className="device-card" aria-labelledby="device-printers-title">
      <header className="device-card-head">
        <h2 id="device-printers-title">{t("devicePage.printers.title")}</h2>
        <p className="device-muted">{t("devicePage.printers.desc")}</p>
      </header>
      {!desktop ? <p className="device-note">{t("devicePage.desktopOnly")}</p> : null}
      {!canEdit ? <p className="device-note">{t("devicePage.readOnly")}</p> : null}
      <ul className="device-rows">
        {PRINTER_ROLES.map((role) => (
          <RoleRow key={role} role={role} canEdit={canEdit} desktop={desktop} />
        ))}
      </ul>
      <label className="device-switch">
        <input
          type="checkbox"
          checked={drawer}
          disabled={!canEdit}
          onChange={(event) => {
            const on = event.currentTarget.checked;
            saveSettings((settings) => ({ ...settings, openCashDrawerOnReceipt: on }), t("devicePage.saveFailed"));
          }}
        />
        <span>{t("devicePage.drawerOnReceipt")}</span>
      </label>
      {desktop ? <DiscoverySection canEdit={canEdit} /> : null}
    </section>
  );
}
