// The location's recent partial counts, newest first, read again every 30
// seconds and after a count is submitted; a row opens to its products.
import { useQuery } from "@tanstack/react-query";
import { ChevronDown, ChevronRight } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { CycleCountWithItems } from "../../../../contract/server";
import { countCreator, countVarianceSum } from "../../domain/till-core/quick-stock";
import { localeFormat } from "../../platform/format/locale-format";
import { procedureKey } from "../../platform/server/query-client";
import { usePage } from "../../platform/session/page-objects";
import type { StockLocation } from "./stock-screen";

export const COUNT_HISTORY_LIMIT = 20;
export const COUNT_HISTORY_REFRESH_MS = 30_000;

export function countHistoryKey(locationId: string) {
  return procedureKey("advancedInventory.cycleCount.listWithItems", { scope: "partial", locationId });
}

function CountItems({ count }: { count: CycleCountWithItems }) {
  const { t } = useTranslation("pos");
  return (
    <table className="quick-stock-items">
      <thead>
        <tr>
          <th scope="col">{t("quickStock.history.sku")}</th>
          <th scope="col">{t("quickStock.history.system")}</th>
          <th scope="col">{t("quickStock.history.counted")}</th>
          <th scope="col">{t("quickStock.history.variance")}</th>
        </tr>
      </thead>
      <tbody>
        {count.items.map((item) => (
          <tr key={item.variantId}>
            <td>
              <bdi>{item.sku}</bdi>
            </td>
            <td>
              <bdi>{item.systemQuantity}</bdi>
            </td>
            <td>
              <bdi>{item.countedQuantity}</bdi>
            </td>
            <td>
              <bdi>{item.variance}</bdi>
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function CountRow({ count, userId }: { count: CycleCountWithItems; userId: string | null }) {
  const { t } = useTranslation("pos");
  const [open, setOpen] = useState(false);
  const variance = countVarianceSum(count.items);
  const creator = countCreator(count.createdBy, userId);
  const Chevron = open ? ChevronDown : ChevronRight;
  return (
    <li className="quick-stock-count">
      <button type="button" aria-expanded={open} onClick={() => setOpen(!open)}>
        <Chevron size={16} aria-hidden className="quick-stock-chevron" />
        <bdi className="quick-stock-count-number">{count.countNumber}</bdi>
        <span>{t("quickStock.history.items", { count: count.items.length })}</span>
        {variance ? <bdi className={`quick-stock-difference is-${variance.tone}`}>({variance.text})</bdi> : null}
        <span className="quick-stock-count-by">{creator.kind === "you" ? t("quickStock.history.you") : <bdi>{creator.id}</bdi>}</span>
        <span className="quick-stock-count-age">{localeFormat().formatRelativeTime(count.createdAt, t("quickStock.history.justNow"))}</span>
        <span className={`quick-stock-status is-${count.status}`}>{t(`quickStock.history.status.${count.status}`)}</span>
      </button>
      {open ? <CountItems count={count} /> : null}
    </li>
  );
}

export function CountHistory({ location }: { location: StockLocation }) {
  const { t } = useTranslation("pos");
  const { server, session } = usePage();
  const userId = session((state) => state.user?.id ?? null);
  const history = useQuery({
    queryKey: countHistoryKey(location.id),
    queryFn: () =>
      server.advancedInventory.cycleCount.listWithItems.query({ scope: "partial", locationId: location.id, limit: COUNT_HISTORY_LIMIT }),
    refetchInterval: COUNT_HISTORY_REFRESH_MS,
  });
  const counts = history.data ?? [];
  return (
    <div className="quick-stock-panel" aria-labelledby="quick-stock-history">
      <div className="quick-stock-panel-head">
        <h2 id="quick-stock-history">{t("quickStock.history.title")}</h2>
        <span>{t("quickStock.history.counts", { count: counts.length })}</span>
      </div>
      {history.isError ? (
        <p className="quick-stock-notice is-destructive" role="alert">
          {t("quickStock.history.loadFailed")}
        </p>
      ) : history.isPending ? (
        <p className="quick-stock-notice">{t("quickStock.loading")}</p>
      ) : counts.length === 0 ? (
        <div className="quick-stock-empty">
          <strong>{t("quickStock.history.empty")}</strong>
          <span>{t("quickStock.history.emptyHint")}</span>
        </div>
      ) : (
        <ul className="quick-stock-counts">
          {counts.map((count) => (
            <CountRow key={count.id} count={count} userId={userId} />
          ))}
        </ul>
      )}
    </div>
  );
}
