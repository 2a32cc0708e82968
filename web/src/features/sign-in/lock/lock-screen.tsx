// The lock screen: covers the page (the window caption stays above it) until
// the locked person's PIN is checked, online or by the till offline. From here
// another cashier can take over, which needs the connection.
import { useQuery } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { Tile } from "../../../../../contract/server";
import { ProductMark } from "../../../platform/brand/product-mark";
import { procedureKey } from "../../../platform/server/query-client";
import { useConnectivity } from "../../../platform/server/use-connectivity";
import { offlineUnlockStatus, type VerifierStatus } from "../../../platform/shell/offline-unlock";
import { isDesktop } from "../../../platform/shell/platform";
import { initials } from "../../../platform/lib/initials";
import { cleanOutsideText, OutsideText } from "../../../platform/lib/outside-text";
import { PinPad } from "../pin-pad/pin-pad";
import { hasOpenShift } from "../../../platform/session/open-shift";
import { pageUnlockServices, unlockWithPin, type UnlockServices } from "../../../platform/session/lock-unlock";
import { usePage } from "../../../platform/session/page-objects";
import type { SessionUser } from "../../../platform/session/session-store";
import type { UnlockMessage } from "../../../platform/session/unlock-outcome";
import "../../../platform/session/session.css";

/**
 * The pad's length: from the till's list (none, with an OK button, for a
 * person not on it); until the list is there, what the till knows offline,
 * else 4.
 */
export function lockPinLength(userId: string, tiles: readonly Tile[] | undefined, offline: VerifierStatus | null): number | undefined {
  if (tiles) {
    const tile = tiles.find((candidate) => candidate.id === userId);
    return tile ? (tile.pinLength ?? 4) : undefined;
  }
  if (offline?.userId === userId && offline.pinLength > 0) return offline.pinLength;
  return 4;
}

function useOfflineVerifier(): VerifierStatus | null {
  const [status, setStatus] = useState<VerifierStatus | null>(null);
  useEffect(() => {
    if (!isDesktop()) return undefined;
    let live = true;
    offlineUnlockStatus()
      .then((found) => live && setStatus(found))
      .catch(() => live && setStatus(null));
    return () => {
      live = false;
    };
  }, []);
  return status;
}

function SwitchUser({ online }: { online: boolean }) {
  const { t } = useTranslation("auth");
  const navigate = useNavigate();
  const { server, session } = usePage();
  const [confirming, setConfirming] = useState(false);
  if (!online) return <p className="lock-note">{t("session.lock.switchNeedsConnection")}</p>;
  const leave = () => {
    session.getState().clearAuth();
    void navigate({ to: "/login" });
  };
  const ask = async () => {
    if (await hasOpenShift(server)) setConfirming(true);
    else leave();
  };
  return (
    <>
      <button type="button" className="session-button" onClick={() => void ask()}>
        {t("session.lock.switchUser")}
      </button>
      {confirming ? (
        <div className="session-dialog" role="dialog" aria-modal="true" aria-labelledby="switch-title">
          <h2 id="switch-title">{t("session.shift.openTitle")}</h2>
          <p>{t("session.lock.switchShiftBody")}</p>
          <div className="session-dialog-actions">
            <button type="button" className="session-button" onClick={() => setConfirming(false)}>
              {t("session.lock.cancel")}
            </button>
            <button type="button" className="session-button is-primary" onClick={leave}>
              {t("session.lock.switchUser")}
            </button>
          </div>
        </div>
      ) : null}
    </>
  );
}

export function LockScreen({ user, services }: { user: SessionUser; services?: UnlockServices }) {
  const { t } = useTranslation("auth");
  const online = useConnectivity().status !== "disconnected";
  const desktop = isDesktop();
  const page = usePage();
  const offline = useOfflineVerifier();
  const tiles = useQuery({
    queryKey: procedureKey("auth.posTerminalUsers"),
    queryFn: () => page.server.auth.posTerminalUsers.query(),
    retry: false,
  });
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<UnlockMessage | null>(null);
  const mounted = useRef(true);
  useEffect(
    () => () => {
      mounted.current = false;
    },
    [],
  );

  // What the offline check said is not true any more once the server answers again.
  useEffect(() => {
    if (online) setMessage((shown) => (shown?.offline ? null : shown));
  }, [online]);

  const onList = !tiles.data || tiles.data.some((tile) => tile.id === user.id);
  const submit = async (pin: string) => {
    setBusy(true);
    setMessage(null);
    const context = { userId: user.id, email: user.email, onList, online, desktop, token: page.session.getState().token, now: Date.now };
    const result = await unlockWithPin(context, pin, services ?? pageUnlockServices(page)).catch((error: unknown) => ({
      text: error instanceof Error ? error.message : String(error),
    }));
    if (!mounted.current) return;
    setBusy(false);
    setMessage(result);
  };

  const shown = message === null ? null : "text" in message ? message.text : t(message.key, message.values);
  return (
    <div className="lock-screen" role="dialog" aria-modal="true" aria-labelledby="lock-title">
      <div className="lock-card">
        <ProductMark stacked />
        <div className="lock-body">
          <div className="lock-side">
            <div className="lock-initials" aria-hidden="true">
              {initials(cleanOutsideText(user.name))}
            </div>
            <p className="lock-name">
              <OutsideText text={user.name} />
            </p>
            <h1 id="lock-title">{t("session.lock.title")}</h1>
            <p>{t("session.lock.enterPin")}</p>
            {desktop && !online ? (
              <p className="lock-note" role="status">
                {offline?.userId === user.id ? t("session.lock.offlineCanUnlock") : t("session.lock.offlineCannotUnlock")}
              </p>
            ) : null}
            <SwitchUser online={online} />
          </div>
          <PinPad length={lockPinLength(user.id, tiles.data, offline)} onSubmit={(pin) => void submit(pin)} busy={busy} error={shown} />
        </div>
      </div>
    </div>
  );
}
