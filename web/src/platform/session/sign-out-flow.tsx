// Signing out, on the in-page request from anywhere: offline it offers to
// lock instead (nobody could sign back in), with an open shift it says what
// happens to the shift, and then it tells the server and clears the session.
import { useLocation, useNavigate } from "@tanstack/react-router";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { hasPermission } from "../../domain/account/permissions";
import { routeSection } from "../navigation/guards";
import { getConnectivity } from "../server/connectivity";
import { hasOpenShift } from "./open-shift";
import { usePage, type PageObjects } from "./page-objects";
import { bus } from "../bus/bus";
import { requestShiftClose, useTillSession } from "./till-session";

type Question = "offline" | "openShift" | null;

export async function signOutNow({ server, session }: Pick<PageObjects, "server" | "session">): Promise<void> {
  const registerId = useTillSession.getState().registerId;
  try {
    await server.auth.logout.mutate(registerId ? { registerId } : undefined);
  } catch {
    // The server forgets the session by itself; this till forgets it now.
  }
  session.getState().clearAuth();
}

function Dialog({ title, children, onClose }: { title: string; children: React.ReactNode; onClose: () => void }) {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => event.key === "Escape" && onClose();
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);
  return (
    <div className="session-backdrop">
      <div className="session-dialog" role="dialog" aria-modal="true" aria-label={title}>
        <h2>{title}</h2>
        {children}
      </div>
    </div>
  );
}

export function SignOutFlow() {
  const { t } = useTranslation("auth");
  const navigate = useNavigate();
  const path = useLocation({ select: (location) => location.pathname });
  const page = usePage();
  const mayCloseShift = page.session((state) => hasPermission(state.user, "pos.shift.close"));
  const [question, setQuestion] = useState<Question>(null);

  useEffect(() => {
    let live = true;
    const onRequest = async () => {
      if (getConnectivity().status === "disconnected") return setQuestion("offline");
      if (await hasOpenShift(page.server)) return live && setQuestion("openShift");
      await signOutNow(page);
    };
    const stop = bus.register("session:sign-out", () => void onRequest());
    return () => {
      live = false;
      stop();
    };
  }, [page]);

  const close = () => setQuestion(null);
  const signOutAnyway = () => {
    close();
    void signOutNow(page);
  };
  const endShiftFirst = () => {
    close();
    requestShiftClose();
    if (routeSection(path) !== "pos") void navigate({ to: "/sale" });
  };

  if (question === "offline") {
    return (
      <Dialog title={t("session.signOut.offlineTitle")} onClose={close}>
        <p>{t("session.signOut.offlineBody")}</p>
        <div className="session-dialog-actions">
          <button type="button" className="session-button is-primary" onClick={() => (close(), page.session.getState().lockScreen())}>
            {t("session.signOut.lock")}
          </button>
          <button type="button" className="session-button" onClick={signOutAnyway}>
            {t("session.signOut.anyway")}
          </button>
        </div>
      </Dialog>
    );
  }
  if (question === "openShift") {
    return (
      <Dialog title={t("session.shift.openTitle")} onClose={close}>
        {mayCloseShift ? (
          <>
            <p>{t("session.signOut.shiftBody")}</p>
            <p className="session-warning" role="alert">
              {t("session.signOut.shiftWarning")}
            </p>
          </>
        ) : (
          <p>{t("session.signOut.shiftStaysOpen")}</p>
        )}
        <div className="session-dialog-actions">
          {mayCloseShift ? (
            <button type="button" className="session-button is-primary" onClick={endShiftFirst}>
              {t("session.signOut.endShiftFirst")}
            </button>
          ) : null}
          <button type="button" className="session-button" onClick={signOutAnyway}>
            {t("session.signOut.withoutClosing")}
          </button>
        </div>
      </Dialog>
    );
  }
  return null;
}
