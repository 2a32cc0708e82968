// The confirmation of unpairing from the till's sign-in and register
// chooser: what unpairing does, how many sales and drawer movements this
// till has not sent yet, and the unpairing itself.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { useOutboxStatus } from "../../../platform/offline/outbox-status";
import { currentTerminal } from "../../../platform/terminal/identity";
import { giveBackPairing, unpairAndRestart } from "../../../platform/terminal/unpair";

export const LOGIN_UNPAIR_REASON = "operator unpaired this device from the login screen";

export async function unpairFromLogin(): Promise<void> {
  const terminal = currentTerminal();
  // The server forgets the terminal when it can; the device unpairs anyway.
  if (terminal) await giveBackPairing(terminal).catch(() => undefined);
  await unpairAndRestart(LOGIN_UNPAIR_REASON);
}

export function UnpairConfirmation({ onClose }: { onClose(): void }) {
  const { t } = useTranslation("auth");
  // The outbox status the top bar shows, over the same registers.
  const unsent = useOutboxStatus().unsent;
  const [busy, setBusy] = useState(false);
  const unpair = () => {
    setBusy(true);
    // The page reloads at the pairing screen; nothing is left to update here.
    void unpairFromLogin().catch(() => setBusy(false));
  };
  return (
    <div className="sign-in-overlay">
      <div className="sign-in-dialog" role="dialog" aria-modal="true" aria-labelledby="unpair-title">
        <h2 id="unpair-title">{t("pairing.unpair.title")}</h2>
        <p>{t("pairing.unpair.text")}</p>
        {unsent > 0 ? (
          <p className="sign-in-warning" role="alert">
            {t(unsent === 1 ? "pairing.unpair.unsentOne" : "pairing.unpair.unsentMany", { count: unsent })}
          </p>
        ) : null}
        <div className="sign-in-actions">
          <button type="button" className="sign-in-button is-quiet" disabled={busy} onClick={onClose}>
            {t("pairing.unpair.cancel")}
          </button>
          <button type="button" className="sign-in-button is-danger" disabled={busy} onClick={unpair}>
            {busy ? t("pairing.unpair.unpairing") : t("pairing.unpair.confirm")}
          </button>
        </div>
      </div>
    </div>
  );
}
