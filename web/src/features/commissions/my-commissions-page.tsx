// A salesperson's own commissions at the till: this month's totals, the
// commission records read ten more at a time up to the most one answer
// lists, and the payouts. Nothing shows while the commissions module is off,
// and nothing is asked before someone is signed in.
import { keepPreviousData, useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import {
  commissionTiles,
  LISTED_AT_MOST,
  listedRows,
  loadMoreRecords,
  PAYOUT_STATUS_TONE,
  RECORD_STATUS_TONE,
  recordsLimitFor,
  shortTransactionId,
  thisMonth,
  type ListedRows,
  type RecordsLimit,
} from "../../domain/till-core/commissions";
import { useModuleEnabled } from "../../platform/access/enabled-modules";
import { localeFormat } from "../../platform/format/locale-format";
import { MetricTile } from "../../platform/kit/tiles/metric-tile";
import { procedureKey } from "../../platform/server/query-client";
import { usePage } from "../../platform/session/page-objects";
import "./my-commissions.css";

function Showing({ rows }: { rows: ListedRows }) {
  const { t } = useTranslation("pos");
  const { formatNumber } = localeFormat();
  return rows.showing ? (
    <span className="commission-showing">
      {t("myCommissions.showing", { loaded: formatNumber(rows.showing.loaded), total: formatNumber(rows.showing.total) })}
    </span>
  ) : null;
}

function Empty({ title, text }: { title: string; text: string }) {
  return (
    <div className="commission-empty">
      <p className="commission-empty-title">{title}</p>
      <p>{text}</p>
    </div>
  );
}

function Tone({ tone, children }: { tone: string; children: string }) {
  return <span className={`commission-status is-${tone}`}>{children}</span>;
}

function Records({ personId }: { personId: string }) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const format = localeFormat();
  const [grown, setGrown] = useState<RecordsLimit | null>(null);
  const { limit } = recordsLimitFor(grown, personId);
  const records = useQuery({
    queryKey: procedureKey("commission.mine.records", { limit, personId }),
    queryFn: () => server.commission.mine.records.query({ limit }),
    // The rows already shown stay while the longer list loads; a new person mounts the list afresh.
    placeholderData: keepPreviousData,
  });
  const items = records.data?.items ?? [];
  const rows = listedRows(items.length, records.data?.total ?? 0, limit);
  return (
    <section className="commission-card">
      <header className="commission-card-head">
        <h2>{t("myCommissions.records.title")}</h2>
        <Showing rows={rows} />
      </header>
      {items.length === 0 ? (
        records.isPending ? null : (
          <Empty title={t("myCommissions.records.emptyTitle")} text={t("myCommissions.records.emptyText")} />
        )
      ) : (
        <table className="commission-table">
          <thead>
            <tr>
              <th scope="col">{t("myCommissions.records.transaction")}</th>
              <th scope="col">{t("myCommissions.records.saleAmount")}</th>
              <th scope="col">{t("myCommissions.records.commission")}</th>
              <th scope="col">{t("myCommissions.records.status")}</th>
              <th scope="col">{t("myCommissions.records.period")}</th>
            </tr>
          </thead>
          <tbody>
            {items.map((record) => (
              <tr key={record.id}>
                <td>
                  <bdi className="commission-id">{shortTransactionId(record.transactionId)}</bdi>
                </td>
                <td>
                  <bdi>{format.formatUsdFromString(record.saleAmountUsd)}</bdi>
                </td>
                <td className="is-emphasised">
                  <bdi>{format.formatUsdFromString(record.commissionAmountUsd)}</bdi>
                </td>
                <td>
                  <Tone tone={RECORD_STATUS_TONE[record.status]}>{t(`myCommissions.status.${record.status}`)}</Tone>
                </td>
                <td>{format.formatCalendarDay(record.periodStart)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      {rows.loadMore ? (
        <button
          type="button"
          className="commission-more"
          disabled={records.isFetching}
          onClick={() => setGrown(loadMoreRecords(recordsLimitFor(grown, personId)))}
        >
          {t("myCommissions.loadMore")}
        </button>
      ) : null}
      {rows.capNotice ? (
        <p className="commission-cap" role="status">
          {t("myCommissions.capNotice", { max: format.formatNumber(LISTED_AT_MOST) })}
        </p>
      ) : null}
    </section>
  );
}

function Payouts({ personId }: { personId: string }) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const format = localeFormat();
  const payouts = useQuery({
    queryKey: procedureKey("commission.mine.payouts", { limit: LISTED_AT_MOST, personId }),
    queryFn: () => server.commission.mine.payouts.query({ limit: LISTED_AT_MOST }),
  });
  const items = payouts.data?.items ?? [];
  const rows = listedRows(items.length, payouts.data?.total ?? 0, LISTED_AT_MOST);
  return (
    <section className="commission-card">
      <header className="commission-card-head">
        <h2>{t("myCommissions.payouts.title")}</h2>
        <Showing rows={rows} />
      </header>
      {items.length === 0 ? (
        payouts.isPending ? null : (
          <Empty title={t("myCommissions.payouts.emptyTitle")} text={t("myCommissions.payouts.emptyText")} />
        )
      ) : (
        <table className="commission-table">
          <thead>
            <tr>
              <th scope="col">{t("myCommissions.payouts.period")}</th>
              <th scope="col">{t("myCommissions.payouts.totalAmount")}</th>
              <th scope="col">{t("myCommissions.payouts.records")}</th>
              <th scope="col">{t("myCommissions.payouts.status")}</th>
              <th scope="col">{t("myCommissions.payouts.paidAt")}</th>
            </tr>
          </thead>
          <tbody>
            {items.map((payout) => (
              <tr key={payout.id}>
                <td>
                  <bdi>{`${format.formatCalendarDay(payout.periodStart)} — ${format.formatCalendarDay(payout.periodEnd)}`}</bdi>
                </td>
                <td className="is-emphasised">
                  <bdi>{format.formatUsdFromString(payout.totalAmountUsd)}</bdi>
                </td>
                <td>{format.formatNumber(payout.recordCount)}</td>
                <td>
                  <Tone tone={PAYOUT_STATUS_TONE[payout.status]}>{t(`myCommissions.status.${payout.status}`)}</Tone>
                </td>
                <td>{payout.paidAt ? format.formatDate(payout.paidAt) : ""}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </section>
  );
}

function Commissions({ personId }: { personId: string }) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const format = localeFormat();
  const month = thisMonth(format.todayCalendarDay());
  const summary = useQuery({
    queryKey: procedureKey("commission.mine.summary", { ...month, personId }),
    queryFn: () => server.commission.mine.summary.query(month),
    placeholderData: keepPreviousData,
  });
  const tiles = commissionTiles(summary.data);
  return (
    <>
      <div className="commission-tiles">
        <MetricTile
          title={t("myCommissions.tiles.totalSales")}
          value={format.formatUsdFromString(tiles.totalSales)}
          description={t("myCommissions.thisMonth")}
        />
        <MetricTile
          title={t("myCommissions.tiles.totalCommission")}
          value={format.formatUsdFromString(tiles.totalCommission)}
          description={t("myCommissions.thisMonth")}
        />
        <MetricTile
          title={t("myCommissions.tiles.saleLines")}
          value={format.formatNumber(tiles.saleLines)}
          description={t("myCommissions.thisMonth")}
        />
      </div>
      <Records key={personId} personId={personId} />
      <Payouts personId={personId} />
    </>
  );
}

export function MyCommissionsPage() {
  const { t } = useTranslation("pos");
  const personId = usePage().session((state) => state.user?.id ?? null);
  const enabled = useModuleEnabled("commissions");
  if (!enabled) return null;
  return (
    <div className="commissions-page">
      <header className="commissions-head">
        <h1 className="page-title">{t("myCommissions.title")}</h1>
        <p>{t("myCommissions.subtitle")}</p>
      </header>
      {personId ? <Commissions personId={personId} /> : null}
    </div>
  );
}
