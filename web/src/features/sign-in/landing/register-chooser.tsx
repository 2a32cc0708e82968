// The register chooser of a till session that has no register yet: it takes
// the till's own register, or the only active one, or asks. Whatever it
// shows, the person can sign out or unpair the till from here: a till stuck
// without a usable register must never trap the one signed in on it.
import { useQuery } from "@tanstack/react-query";
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { Link } from "@tanstack/react-router";
import { hasPermission } from "../../../domain/account/permissions";
import { isolated, OutsideText } from "../../../platform/lib/outside-text";
import { UnpairDeviceLink } from "../pairing/unpair-link";
import { ErrorBanner } from "../../../platform/server/error-banner";
import { usePage } from "../../../platform/session/page-objects";
import { requestSignOut } from "../../../platform/session/sign-out";
import { setTillRegister } from "../../../platform/session/till-session";
import { chooseRegister, type RegisterChoice } from "./landing-rules";
import "../sign-in.css";
import { SignInCard } from "../sign-in-card";
import { registersQuery } from "../../../platform/server/queries";

export function RegisterChooser() {
  const { t } = useTranslation("auth");
  const { server, session, terminal } = usePage();
  const bound = terminal.use().terminal?.registerId ?? null;
  const canEditRegisters = session((state) => hasPermission(state.user, "pos.register.update"));
  // Through the query cache, like every query: its retries and its renewal
  // of a refused session apply here too.
  const listing = useQuery(registersQuery(server));
  const loading = listing.isPending || (listing.isError && listing.isFetching);
  const failed = listing.isError && !listing.isFetching;

  const choice = listing.isSuccess ? chooseRegister(Array.isArray(listing.data) ? listing.data : [], bound) : null;
  const takeId = choice?.kind === "take" ? choice.registerId : null;
  useEffect(() => {
    if (takeId !== null) setTillRegister(takeId);
  }, [takeId]);
  const boundProblem = choice?.kind === "boundUnusable" || choice?.kind === "boundMissing";

  return (
    <div className="register-chooser">
      <header className="register-top-bar">{t("landing.noRegister")}</header>
      <ErrorBanner />
      <SignInCard>
        <h1 className="sign-in-title">{t("landing.selectRegister")}</h1>
        {loading ? <p className="sign-in-lead">{t("landing.loadingRegisters")}</p> : null}
        {failed ? (
          <p className="sign-in-error" role="alert">
            {t("landing.registersFailed")}
          </p>
        ) : null}
        {loading || failed || !choice ? null : <ChoiceBody choice={choice} />}
        <div className="sign-in-actions">
          {failed ? (
            <button type="button" className="sign-in-button" onClick={() => void listing.refetch()}>
              {t("signIn.tryAgain")}
            </button>
          ) : null}
          {boundProblem && canEditRegisters ? (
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
      </SignInCard>
    </div>
  );
}

function ChoiceBody({ choice }: { choice: RegisterChoice }) {
  const { t } = useTranslation("auth");
  switch (choice.kind) {
    case "noneActive":
      return <p className="sign-in-lead">{t("landing.noActiveRegisters")}</p>;
    case "ask":
      return (
        <ul className="sign-in-list">
          {choice.registers.map((register) => (
            <li key={register.id}>
              <button type="button" className="sign-in-choice" onClick={() => setTillRegister(register.id)}>
                <OutsideText text={register.name} />
                <OutsideText text={register.locationName} className="sign-in-hint" />
              </button>
            </li>
          ))}
        </ul>
      );
    case "boundMissing":
      return (
        <p className="sign-in-warning" role="alert">
          {t("landing.boundMissing")}
        </p>
      );
    case "boundUnusable":
      return (
        <p className="sign-in-warning" role="alert">
          {t(choice.status === "maintenance" ? "landing.boundMaintenance" : "landing.boundInactive", { name: isolated(choice.name) })}
        </p>
      );
    default:
      return null;
  }
}
