// "/connect": a signed-in person lets an outside AI app read the business's
// reports, or refuses it; either way the person goes back to the app.
import { useMemo, useState } from "react";
import { skipToken, useQuery } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { isolated } from "../../platform/lib/outside-text";
import type { ServerClient } from "../../platform/server/client";
import { procedureKey } from "../../platform/server/query-client";
import { usePage } from "../../platform/session/page-objects";
import { deniedAddress, parseConnectRequest, type ConnectRequest, returnsToThisComputer, safeReturnAddress } from "./connect-request";
import { failureCode } from "./sign-in-answer";
import "./sign-in.css";
import { SignInCard } from "./sign-in-card";

export function ConnectPage() {
  const { terminal } = usePage();
  return (
    <ConnectScreen
      search={window.location.search}
      businessName={terminal.current()?.businessName ?? null}
      leave={(address) => window.location.assign(address)}
    />
  );
}

type Lookup = { state: "loading" } | { state: "refused"; key: string } | { state: "ready"; name: string; redirectHost: string };

export interface ConnectScreenProps {
  search: string;
  businessName: string | null;
  leave(address: string): void;
}

/** The app a request names, as the server knows it; asked once, a refusal is final. */
function useConnectLookup(server: ServerClient, request: ConnectRequest | null): Lookup {
  const asked = request && { clientId: request.clientId, redirectUri: request.redirectUri };
  const app = useQuery({
    queryKey: procedureKey("ai.mcp.client", asked),
    queryFn: asked ? () => server.ai.mcp.client.query(asked) : skipToken,
    retry: false,
  });
  if (app.isSuccess) return { state: "ready", name: app.data.name, redirectHost: app.data.redirectHost };
  if (app.isError) return { state: "refused", key: failureCode(app.error) === "FORBIDDEN" ? "connect.notAllowedHere" : "connect.invalid" };
  return { state: "loading" };
}

export function ConnectScreen({ search, businessName, leave }: ConnectScreenProps) {
  const { server } = usePage();
  const { t } = useTranslation("auth");
  const request = useMemo(() => parseConnectRequest(search), [search]);
  const lookup = useConnectLookup(server, request);
  const [pressed, setPressed] = useState(false);
  const [error, setError] = useState<string | null>(null);

  if (!request) return <ConnectRefusal text={t("connect.invalid")} />;
  if (lookup.state === "refused") return <ConnectRefusal text={t(lookup.key)} />;
  if (lookup.state === "loading") return null;

  // The app's name and its host are the app's own words, shown as such.
  const app = isolated(lookup.name);
  const deny = () => {
    setPressed(true);
    leave(deniedAddress(request));
  };
  const allow = async () => {
    setPressed(true);
    setError(null);
    try {
      const { redirectTo } = await server.ai.mcp.approve.mutate(request);
      const address = safeReturnAddress(redirectTo);
      if (!address) throw new Error("unsafe return address");
      leave(address);
    } catch (failure) {
      setError(t(failureCode(failure) === "FORBIDDEN" ? "connect.ownerNotAllowed" : "connect.failed"));
    }
  };
  return (
    <SignInCard>
      <h1 className="sign-in-title">{t("connect.title")}</h1>
      <p className="sign-in-lead">
        {businessName ? t("connect.wants", { app, business: isolated(businessName) }) : t("connect.wantsYourBusiness", { app })}
      </p>
      <ul className="connect-points">
        {(["leaves", "role", "contacts", "readOnly", "disconnect"] as const).map((point) => (
          <li key={point}>{t(`connect.points.${point}`, { app })}</li>
        ))}
      </ul>
      {returnsToThisComputer(request.redirectUri) ? (
        <p className="sign-in-warning" role="alert">
          {t("connect.localWarning", { app })}
        </p>
      ) : null}
      <p className="sign-in-hint">{t("connect.goBack", { host: isolated(lookup.redirectHost) })}</p>
      {error ? (
        <p className="sign-in-error" role="alert">
          {error}
        </p>
      ) : null}
      <div className="sign-in-actions">
        <button type="button" className="sign-in-button is-quiet" disabled={pressed} onClick={deny}>
          {t("connect.deny")}
        </button>
        <button type="button" className="sign-in-button" disabled={pressed} onClick={() => void allow()}>
          {t("connect.allow")}
        </button>
      </div>
    </SignInCard>
  );
}

function ConnectRefusal({ text }: { text: string }) {
  return (
    <SignInCard>
      <p className="sign-in-error" role="alert">
        {text}
      </p>
    </SignInCard>
  );
}
