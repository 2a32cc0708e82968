// The notice that replaces a till screen while a colleague's shift is open
// on the register: under the shared drawer the person may continue on it
// (for this window's life); with a drawer per person they ask the colleague
// to close it, or sign out. Someone who may use the back office may also
// leave the till for it.
import { Link } from "@tanstack/react-router";
import { useTranslation } from "react-i18next";
import type { DrawerPolicy, Shift } from "../../../../contract/server";
import { localeFormat } from "../../platform/format/locale-format";
import { hasPermission } from "../../domain/account/permissions";
import { isolated } from "../../platform/lib/outside-text";
import { usePage } from "../../platform/session/page-objects";
import { requestSignOut } from "../../platform/session/sign-out";
import "../../features/shift/shift.css";

export interface ShiftInUseNoticeProps {
  shift: Shift;
  registerName: string;
  policy: DrawerPolicy;
  onContinue: () => void;
}

export function ShiftInUseNotice({ shift, registerName, policy, onContinue }: ShiftInUseNoticeProps) {
  const { t } = useTranslation("pos");
  const format = localeFormat();
  const user = usePage().session((state) => state.user);
  const name = shift.openedByName.trim() || t("tillLayout.inUse.someoneElse");
  return (
    <section className="till-notice" aria-labelledby="shift-in-use-title">
      <h1 id="shift-in-use-title">{t("tillLayout.inUse.title")}</h1>
      <p>
        {t("tillLayout.inUse.body", {
          register: isolated(registerName),
          name: isolated(name),
          since: format.formatTime(shift.openedAt),
          float: format.formatUsdFromString(shift.openingCash),
        })}
      </p>
      {policy === "shared" ? (
        <>
          <p>{t("tillLayout.inUse.shared")}</p>
          <button type="button" className="till-button is-primary" onClick={onContinue}>
            {t("tillLayout.inUse.continue")}
          </button>
        </>
      ) : (
        <>
          <p>{t("tillLayout.inUse.perPerson", { name: isolated(name) })}</p>
          <button type="button" className="till-button" onClick={requestSignOut}>
            {t("tillLayout.inUse.signOut")}
          </button>
        </>
      )}
      {hasPermission(user, "admin.dashboard.view") ? (
        <p>
          <Link to="/home" className="shift-link">
            {t("shift.open.skip")}
          </Link>
        </p>
      ) : null}
    </section>
  );
}
