// The signed-in frame, the layout of every signed-in page: it checks that
// this till is still paired, restores the stored session (offline too, for a
// while), sends whoever is not signed in to a sign-in screen, and around the
// page runs the background services, the banners, sign-out and the lock.
import { useLocation, useNavigate } from "@tanstack/react-router";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { useConnectivity } from "../../platform/server/use-connectivity";
import { useLazyPart } from "../../platform/boot/lazy-part";
import { lazyModule } from "../../platform/shell/lazy";
import { rememberConnectReturn } from "../../platform/session/connect-return";
import { useDeviceCheck, type DeviceCheck } from "../../platform/session/device-check";
import { mayRestoreOffline } from "../../platform/session/offline-window";
import { useSessionRestore } from "../../platform/session/session-restore";
import { usePage } from "../../platform/session/page-objects";
import "../../platform/session/session.css";

// What runs around a signed-in page loads once someone is signed in: the
// way to the sign-in screen does not wait for it.
const loadSignedInPage = lazyModule(() => import("./signed-in-page"));

// A session that was a web session once in this page stays one: the device
// check never runs for it again.
let seenWebSession = false;

function Waiting({ title, detail }: { title: string; detail?: string }) {
  return (
    <div className="session-waiting" role="status">
      <span className="session-spinner" aria-hidden="true" />
      <p className="session-waiting-title">{title}</p>
      {detail ? <p className="session-waiting-detail">{detail}</p> : null}
    </div>
  );
}

function DeviceUnreadable({ error }: { error: string | null }) {
  const { t } = useTranslation("auth");
  return (
    <div className="session-waiting" role="alert">
      <h1 className="session-waiting-title">{t("session.device.unreadableTitle")}</h1>
      <p>{t("session.device.unreadableBody")}</p>
      {error ? <pre className="session-error-box">{error}</pre> : null}
      <button type="button" className="session-button is-primary" onClick={() => window.location.reload()}>
        {t("session.device.tryAgain")}
      </button>
    </div>
  );
}

function useLeaveForSignIn(shouldLeave: boolean, web: boolean): void {
  const navigate = useNavigate();
  const location = useLocation();
  const path = location.pathname + (location.searchStr ?? "");
  useEffect(() => {
    if (!shouldLeave) return;
    rememberConnectReturn(path);
    void navigate({ to: web ? "/web-login" : "/login", replace: true });
  }, [shouldLeave, web, path, navigate]);
}

function useGoToPairing(device: DeviceCheck): void {
  const navigate = useNavigate();
  useEffect(() => {
    if (device.state === "unpaired") void navigate({ to: "/pair", replace: true });
  }, [device.state, navigate]);
}

export function SignedInFrame() {
  const { t } = useTranslation("auth");
  const { session } = usePage();
  const sessionType = session((state) => state.sessionType);
  const token = session((state) => state.token);
  const hasUser = session((state) => state.user !== null);
  const restoring = session((state) => state.isRestoringSession || (state.token !== null && state.user === null));
  const status = useConnectivity().status;
  if (sessionType === "web") seenWebSession = true;
  const device = useDeviceCheck(seenWebSession);
  const deviceOk = device.state === "paired" || device.state === "skipped";
  useGoToPairing(device);
  useSessionRestore(deviceOk && restoring);
  // With a stored session, the signed-in page loads while the device is
  // checked and the session restored, not after.
  useEffect(() => {
    if (token) void loadSignedInPage().catch(() => undefined);
  }, [token]);

  // Once the stored cashier's screens are shown offline they stay until the
  // restore is over, even when the window's conditions change meanwhile.
  const [shownOffline, setShownOffline] = useState(false);
  const offlineNow = restoring && mayRestoreOffline({ sessionType, hasUser, status, token, now: Date.now() });
  const showOffline = restoring && (shownOffline || offlineNow);
  useEffect(() => {
    if (offlineNow && !shownOffline) setShownOffline(true);
    if (!restoring && shownOffline) setShownOffline(false);
  }, [offlineNow, restoring, shownOffline]);

  const signedOut = deviceOk && !token && !restoring;
  useLeaveForSignIn(signedOut, seenWebSession);

  if (device.state === "checking") return <Waiting title={t("session.device.checking")} />;
  if (device.state === "unreadable") return <DeviceUnreadable error={device.error} />;
  if (device.state === "unpaired") return null;
  if (restoring && !showOffline) return <Waiting title={t("session.restore.title")} detail={t("session.restore.detail")} />;
  if (!token) return null;
  return <SignedInPageWhenLoaded />;
}

function SignedInPageWhenLoaded() {
  const page = useLazyPart(loadSignedInPage);
  return page ? <page.SignedInPage /> : null;
}
