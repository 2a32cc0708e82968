// The shift's drawer log: its events newest first, each with its time of
// day, the word and tone of its type, its money in its own currency and its
// notes. Movements kept on the till while offline are not here until the
// server has them: the sync page lists those.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import type { DrawerEvent } from "../../../../contract/server";
import { refusalSubject, type PermissionHolder } from "../../domain/account/permissions";
import { toServerCallError } from "../../domain/lib/call-error";
import { drawerEventLook, drawerEventMoney, drawerLogFailure, newestFirst } from "../../domain/till-core/drawer-log";
import { MissingPermissionPanel } from "../../platform/access/refusal";
import { inLocale } from "../../platform/format/locale-format";
import { useLocale } from "../../platform/i18n/locale-store";
import type { ServerClient } from "../../platform/server/client";
import { procedureKey } from "../../platform/server/query-client";
import { usePage } from "../../platform/session/page-objects";

export function drawerEventsQuery(server: ServerClient, shiftId: string) {
  return queryOptions({
    queryKey: procedureKey("pos.shifts.drawerEvents", { shiftId }),
    queryFn: () => server.pos.shifts.drawerEvents.query({ shiftId }),
    retry: false,
  });
}

export function DrawerLog({ shiftId, person }: { shiftId: string; person: PermissionHolder | null }) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const events = useQuery(drawerEventsQuery(server, shiftId));
  return (
    <section className="cash-log" aria-labelledby="cash-log-title">
      <h2 id="cash-log-title">{t("cash.log.title")}</h2>
      {events.isPending ? <p className="cash-log-note">{t("cash.log.loading")}</p> : null}
      {events.isError ? <LogFailure error={events.error} person={person} onRetry={() => void events.refetch()} /> : null}
      {events.isSuccess ? <LogTable events={events.data} /> : null}
    </section>
  );
}

function LogFailure({ error, person, onRetry }: { error: unknown; person: PermissionHolder | null; onRetry: () => void }) {
  const { t } = useTranslation("pos");
  const failure = toServerCallError(error);
  const kind = drawerLogFailure(failure);
  if (kind === "permission") return <MissingPermissionPanel subject={refusalSubject(failure.message)} user={person} />;
  if (kind === "connection") return <p className="cash-log-note">{t("cash.log.offline")}</p>;
  return (
    <div className="cash-log-note" role="alert">
      <p>{t("cash.log.failed")}</p>
      <button type="button" className="cash-button is-quiet" onClick={onRetry}>
        {t("cash.log.retry")}
      </button>
    </div>
  );
}

const DECIMALS = { USD: 2, LBP: 0 } as const;

function LogTable({ events }: { events: DrawerEvent[] }) {
  const { t } = useTranslation("pos");
  const fmt = inLocale(useLocale((state) => state.locale));
  if (events.length === 0) {
    return (
      <div className="cash-log-note">
        <p>{t("cash.log.empty")}</p>
        <p className="cash-muted">{t("cash.log.emptyHint")}</p>
      </div>
    );
  }
  return (
    <table className="cash-log-table">
      <thead>
        <tr>
          <th scope="col">{t("cash.log.time")}</th>
          <th scope="col">{t("cash.log.type")}</th>
          <th scope="col" className="cash-amount">
            {t("cash.log.amount")}
          </th>
          <th scope="col">{t("cash.log.notes")}</th>
        </tr>
      </thead>
      <tbody>
        {newestFirst(events).map((event) => {
          const look = drawerEventLook(event.type);
          const money = drawerEventMoney(event);
          return (
            <tr key={event.id} data-type={event.type}>
              <td>{fmt.formatTime(event.createdAt)}</td>
              <td>
                <span className={`cash-tone is-${look.tone}`}>{look.known ? t(`cash.log.kinds.${look.kind}`) : look.raw}</span>
              </td>
              <td className="cash-amount">
                <bdi>{fmt.formatCurrencyFromString(money.amount, money.currency, DECIMALS[money.currency])}</bdi>
              </td>
              <td>{event.notes ?? ""}</td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
