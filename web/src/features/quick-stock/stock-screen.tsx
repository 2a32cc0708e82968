// What both stock screens stand on: the register's inventory location, read
// through the register, and the frame that shows the screen's title and
// either the screen or why it cannot work here.
import { useQuery } from "@tanstack/react-query";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { procedureKey } from "../../platform/server/query-client";
import { usePage } from "../../platform/session/page-objects";
import { useTillSession } from "../../platform/session/till-session";
import "./quick-stock.css";

export interface StockLocation {
  id: string;
  /** Null until the name is read, or when it could not be. */
  name: string | null;
}

type LocationState = { kind: "loading" } | { kind: "failed" } | { kind: "none" } | { kind: "ready"; location: StockLocation };

function useRegisterLocation(): LocationState {
  const { server } = usePage();
  const registerId = useTillSession((state) => state.registerId);
  const register = useQuery({
    queryKey: procedureKey("pos.register.get", { id: registerId }),
    queryFn: () => server.pos.register.get.query({ id: registerId! }),
    enabled: registerId !== null,
  });
  const locationId = register.data?.locationId ?? null;
  const location = useQuery({
    queryKey: procedureKey("advancedInventory.location.get", { id: locationId }),
    queryFn: () => server.advancedInventory.location.get.query({ id: locationId! }),
    enabled: locationId !== null,
  });
  if (registerId === null || register.isPending) return { kind: "loading" };
  if (register.isError) return { kind: "failed" };
  if (locationId === null) return { kind: "none" };
  return { kind: "ready", location: { id: locationId, name: location.data?.name ?? null } };
}

export function StockScreen(props: { title: string; subtitle?: string; children: (location: StockLocation) => ReactNode }) {
  const { t } = useTranslation("pos");
  const state = useRegisterLocation();
  return (
    <section className="quick-stock" aria-labelledby="quick-stock-title">
      <header className="quick-stock-header">
        <h1 id="quick-stock-title">{props.title}</h1>
        {props.subtitle && state.kind === "ready" ? <p>{props.subtitle}</p> : null}
        {state.kind === "ready" && state.location.name ? <p className="quick-stock-location">{state.location.name}</p> : null}
      </header>
      {state.kind === "loading" ? <p className="quick-stock-notice">{t("quickStock.loading")}</p> : null}
      {state.kind === "failed" ? (
        <p className="quick-stock-notice is-destructive" role="alert">
          {t("quickStock.locationFailed")}
        </p>
      ) : null}
      {state.kind === "none" ? <p className="quick-stock-notice">{t("quickStock.noLocation")}</p> : null}
      {state.kind === "ready" ? props.children(state.location) : null}
    </section>
  );
}
