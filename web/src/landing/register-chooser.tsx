// The register chooser of a till session that has no register yet: it takes
// the till's own register, or the only active one, or asks.
import { useCallback, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Link } from "@tanstack/react-router";
import type { Register } from "../../../tools/fake-server/src/contract";
import { hasPermission } from "../access/permissions";
import { UnpairDeviceLink } from "../pairing/unpair-link";
import { server } from "../server/client";
import { ErrorBanner } from "../server/error-banner";
import { useSessionStore } from "../session/session-store";
import { requestSignOut } from "../session/sign-out";
import { tillSession } from "../session/till-session";
import { useTerminalIdentity } from "../terminal/identity";
import { chooseRegister } from "./landing-rules";
import "../sign-in/sign-in.css";

type Listing = { state: "loading" } | { state: "failed" } | { state: "ready"; registers: Register[] };

export function RegisterChooser() {
  const { t } = useTranslation("auth");
  const bound = useTerminalIdentity().terminal?.registerId ?? null;
  const canEditRegisters = useSessionStore((state) => hasPermission(state.user, "pos.register.update"));
  const [listing, setListing] = useState<Listing>({ state: "loading" });

  const load = useCallback(() => {
    setListing({ state: "loading" });
    server.pos.register.list.query().then(
      (registers) => setListing({ state: "ready", registers: Array.isArray(registers) ? registers : [] }),
      () => setListing({ state: "failed" }),
    );
  }, []);
  useEffect(load, [load]);

  const choice = listing.state === "ready" ? chooseRegister(listing.registers, bound) : null;
  useEffect(() => {
    if (choice?.kind === "take") tillSession.getState().setRegister(choice.registerId);
  }, [choice?.kind, choice?.kind === "take" ? choice.registerId : null]);

  return (
    <div className="register-chooser">
      <header className="register-top-bar">{t("landing.noRegister")}</header>
      <ErrorBanner />
      <main className="sign-in-screen">
        <div className="sign-in-card">
          <h1 className="sign-in-title">{t("landing.selectRegister")}</h1>
          {listing.state === "loading" ? <p className="sign-in-lead">{t("landing.loadingRegisters")}</p> : null}
          {listing.state === "failed" ? (
            <>
              <p className="sign-in-error" role="alert">
                {t("landing.registersFailed")}
              </p>
              <button type="button" className="sign-in-button" onClick={load}>
                {t("signIn.tryAgain")}
              </button>
            </>
          ) : null}
          {choice?.kind === "noneActive" ? <p className="sign-in-lead">{t("landing.noActiveRegisters")}</p> : null}
          {choice?.kind === "ask" ? (
            <ul className="sign-in-list">
              {choice.registers.map((register) => (
                <li key={register.id}>
                  <button type="button" className="sign-in-choice" onClick={() => tillSession.getState().setRegister(register.id)}>
                    <span>{register.name}</span>
                    <span className="sign-in-hint">{register.locationName}</span>
                  </button>
                </li>
              ))}
            </ul>
          ) : null}
          {choice?.kind === "boundUnusable" || choice?.kind === "boundMissing" ? (
            <>
              <p className="sign-in-warning" role="alert">
                {choice.kind === "boundMissing"
                  ? t("landing.boundMissing")
                  : t(choice.status === "maintenance" ? "landing.boundMaintenance" : "landing.boundInactive", { name: choice.name })}
              </p>
              <div className="sign-in-actions">
                {canEditRegisters ? (
                  <Link to="/registers" className="sign-in-button">
                    {t("landing.openRegisters")}
                  </Link>
                ) : null}
                <button type="button" className="sign-in-button is-quiet" onClick={requestSignOut}>
                  {t("landing.signOut")}
                </button>
              </div>
              <div className="sign-in-bottom">
                <UnpairDeviceLink />
              </div>
            </>
          ) : null}
        </div>
      </main>
    </div>
  );
}
