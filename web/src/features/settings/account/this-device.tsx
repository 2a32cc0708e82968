// This device: signing out, and on a paired till what it is paired to and
// unpairing it, after a confirmation that counts what it has not sent yet.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { hasPermission } from "../../../domain/account/permissions";
import { ConfirmDialog } from "../../../platform/kit/forms/confirm-dialog";
import { toast } from "../../../platform/notify/toast-store";
import { useOutboxStatus } from "../../../platform/offline/outbox-status";
import { usePage } from "../../../platform/session/page-objects";
import { requestSignOut } from "../../../platform/session/sign-out";
import { unpairAndRestart } from "../../../platform/terminal/unpair";
import { SettingsCard, SettingsRow } from "../settings-page";
import { unpairThisDevice } from "./unpair-device";

function UnpairDialog({ terminalId, onClose }: { terminalId: string; onClose(): void }) {
  const { t } = useTranslation("pos");
  const page = usePage();
  const unsent = useOutboxStatus().unsent;
  const [busy, setBusy] = useState(false);
  const unpair = () => {
    setBusy(true);
    const user = page.session.getState().user;
    void unpairThisDevice({
      canManageTerminals: hasPermission(user, "pos.terminals.manage"),
      terminalId,
      revoke: (input) => page.server.pos.terminals.revoke.mutate(input),
      unpairSelf: () => page.server.pos.terminals.unpairSelf.mutate(),
      clearSession: () => page.session.getState().clearAuth(),
      announce: (told) => toast.success(t(told === "revoked" ? "accountPage.device.unpairedRevoked" : "accountPage.device.unpaired")),
      unpairAndRestart,
    }).catch(() => setBusy(false));
  };
  return (
    <ConfirmDialog
      title={t("accountPage.device.unpairTitle")}
      body={<p>{t("accountPage.device.unpairText")}</p>}
      note={unsent > 0 ? <span role="alert">{t("accountPage.device.unsent", { count: unsent })}</span> : undefined}
      confirmLabel={t("accountPage.device.unpair")}
      danger
      busy={busy}
      onConfirm={unpair}
      onCancel={onClose}
    />
  );
}

export function ThisDevice() {
  const { t } = useTranslation("pos");
  const page = usePage();
  const terminal = page.terminal.use().terminal;
  const inTill = page.session((state) => state.sessionType) === "terminal";
  const [confirming, setConfirming] = useState(false);
  const paired = inTill && terminal ? terminal : null;
  return (
    <SettingsCard title={t("accountPage.device.title")}>
      {paired ? (
        <SettingsRow
          title={t("accountPage.device.pairedTo", { business: paired.businessName })}
          control={
            <button type="button" className="settings-button is-danger" onClick={() => setConfirming(true)}>
              {t("accountPage.device.unpair")}
            </button>
          }
        />
      ) : null}
      <SettingsRow
        title={t("accountPage.device.signOutText")}
        control={
          <button type="button" className="settings-button" onClick={requestSignOut}>
            {t("accountPage.device.signOut")}
          </button>
        }
      />
      {confirming && paired ? <UnpairDialog terminalId={paired.terminalId} onClose={() => setConfirming(false)} /> : null}
    </SettingsCard>
  );
}
