// The till's transactions: the sales of the open shift as the server lists
// them, with the sales this till rang offline merged in, read again whenever
// the outbox changes; while the server is out of reach, only the offline
// sales, under a banner that says so. A row opens the transaction detail,
// an offline sale its own dialog.
import { useQuery } from "@tanstack/react-query";
import { useEffect, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { TransactionFilterInput, TransactionRow, TransactionType } from "../../../../contract/server";
import { toServerCallError } from "../../domain/lib/call-error";
import { mergeHistory, offlineHistory, type OfflineHistoryEntry } from "../../domain/offline/history";
import { clientRequestIdOfRow } from "../../domain/offline/history/row-id";
import { pollOfflineStore } from "../../domain/offline/store";
import {
  filtersInUse,
  historyFilterInput,
  NO_FILTERS,
  SEARCH_MAX,
  transactionSearch,
  type HistoryFilters,
} from "../../domain/till-core/transactions";
import { localeFormat } from "../../platform/format/locale-format";
import { useListSearch } from "../../platform/kit/lists/list-search";
import { ContextMenu, menuPoint, useContextMenu } from "../../platform/lib/context-menu";
import { procedureKey } from "../../platform/server/query-client";
import { useConnectivity } from "../../platform/server/use-connectivity";
import { usePage } from "../../platform/session/page-objects";
import { useTillSession } from "../../platform/session/till-session";
import { useTerminalIdentity } from "../../platform/terminal/identity";
import { useCopyNumber } from "./copy-number";
import { FilterChoices } from "./filter-choices";
import { Glance, LifecycleMark, TypeWord } from "./glance";
import { OfflineSaleDialog } from "./offline-sale-dialog";
import { TransactionDetailDialog } from "./transaction-detail";
import "./transactions.css";

const TYPES = ["all", "sale", "return", "exchange", "void"] as const;
type TypeChoice = (typeof TYPES)[number];
const TYPE_WORD: Record<TypeChoice, string> = { all: "all", sale: "sales", return: "returns", exchange: "exchanges", void: "voids" };
/** The offline store is also read again every so often, as the outbox's own status is. */
const OFFLINE_EVERY_MS = 30_000;

/** The offline sales of this register's shift, read again on every change of the offline store. */
function useOfflineSales(businessId: string | null, registerId: string | null, shiftId: string | null): OfflineHistoryEntry[] {
  const [entries, setEntries] = useState<OfflineHistoryEntry[]>([]);
  useEffect(() => {
    if (!businessId || !registerId) return undefined;
    let live = true;
    const read = () =>
      void offlineHistory(businessId, registerId).then(
        (found) => live && setEntries(found.filter((entry) => entry.shiftId === null || entry.shiftId === shiftId)),
        // A read that fails keeps what was shown; the next change reads again.
        () => undefined,
      );
    read();
    const stop = pollOfflineStore(read, OFFLINE_EVERY_MS);
    return () => {
      live = false;
      stop();
    };
  }, [businessId, registerId, shiftId]);
  return entries;
}

type Opened = { kind: "server"; id: string } | { kind: "offline"; entry: OfflineHistoryEntry };

export function TransactionsPage() {
  const { t } = useTranslation("pos");
  const registerId = useTillSession((state) => state.registerId);
  const shiftId = useTillSession((state) => state.shiftId);
  if (!registerId || !shiftId) {
    return (
      <section className="tx-page">
        <h1 className="page-title">{t("transactions.noShift.title")}</h1>
        <p className="tx-notice">{t("transactions.noShift.body")}</p>
      </section>
    );
  }
  return <ShiftTransactions registerId={registerId} shiftId={shiftId} />;
}

function ShiftTransactions({ registerId, shiftId }: { registerId: string; shiftId: string }) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const fmt = localeFormat();
  const businessId = useTerminalIdentity().terminal?.businessId ?? null;
  const connected = useConnectivity().status !== "disconnected";
  const [type, setType] = useState<TypeChoice>("all");
  const [filters, setFilters] = useState<HistoryFilters>(NO_FILTERS);
  const [showFilters, setShowFilters] = useState(false);
  const [search, setSearch] = useState("");
  const [typed, setTyped] = useListSearch(search, setSearch);
  const [opened, setOpened] = useState<Opened | null>(null);
  const menu = useContextMenu();
  const copy = useCopyNumber();
  const offline = useOfflineSales(businessId, registerId, shiftId);

  const input = {
    shiftId,
    ...(type === "all" ? {} : { type: type as TransactionType }),
    // The rules name the filters' values as the contract does.
    ...(historyFilterInput(filters) as TransactionFilterInput),
    ...(transactionSearch(search) ? { search: transactionSearch(search) } : {}),
  };
  const listed = useQuery({
    queryKey: procedureKey("pos.transactions.listByShift", input),
    queryFn: () => server.pos.transactions.listByShift.query(input),
    enabled: connected,
    retry: false,
  });
  // A sale that leaves the outbox is the server's now: its row is read again from there.
  const outboxState = offline.map((entry) => `${entry.clientRequestId}:${entry.state}`).join(",");
  const refetch = listed.refetch;
  const seenOutbox = useRef(outboxState);
  useEffect(() => {
    if (seenOutbox.current === outboxState) return;
    seenOutbox.current = outboxState;
    if (connected) void refetch();
  }, [outboxState, connected, refetch]);
  const inUse = filtersInUse(filters);
  const rows = useMemo(
    () =>
      mergeHistory<TransactionRow>({
        offline,
        server: connected ? (listed.data ?? []) : null,
        typeFilter: type,
        narrowed: inUse > 0,
        search,
      }),
    [offline, connected, listed.data, type, inUse, search],
  );
  const byId = new Map(offline.map((entry) => [entry.clientRequestId, entry]));

  const open = (row: (typeof rows)[number]) => {
    const requestId = clientRequestIdOfRow(row.id);
    const entry = requestId ? byId.get(requestId) : undefined;
    setOpened(entry ? { kind: "offline", entry } : { kind: "server", id: row.id });
  };

  const failed = connected && listed.isError;
  const waiting = connected && listed.isPending;
  return (
    <section className="tx-page">
      <header className="tx-head">
        <h1 className="page-title">{t("transactions.title")}</h1>
        <span className="tx-count">{t("transactions.count", { count: rows.length })}</span>
      </header>
      {!connected ? (
        <p className="tx-banner" role="status">
          {t("transactions.offlineOnly")}
        </p>
      ) : null}
      <div className="tx-tools">
        <label className="tx-search">
          <span className="visually-hidden">{t("transactions.search")}</span>
          <input
            type="search"
            value={typed}
            maxLength={SEARCH_MAX}
            aria-label={t("transactions.search")}
            placeholder={t("transactions.searchPlaceholder")}
            onChange={(event) => setTyped(event.target.value)}
          />
        </label>
        <div className="tx-types" role="group" aria-label={t("transactions.typeLabel")}>
          {TYPES.map((choice) => (
            <button key={choice} type="button" aria-pressed={type === choice} onClick={() => setType(choice)}>
              {t(`transactions.types.${TYPE_WORD[choice]}`)}
            </button>
          ))}
        </div>
        <button type="button" className="tx-filters-button" aria-expanded={showFilters} onClick={() => setShowFilters((was) => !was)}>
          {inUse ? t("transactions.filtersCount", { count: inUse }) : t("transactions.filters")}
        </button>
      </div>
      {showFilters ? <FilterChoices filters={filters} onChange={setFilters} /> : null}
      {failed ? (
        <div role="alert" className="tx-failed">
          <p>{t("transactions.loadFailed", { message: toServerCallError(listed.error).message })}</p>
          <button type="button" onClick={() => void listed.refetch()}>
            {t("transactions.retry")}
          </button>
        </div>
      ) : null}
      {waiting ? <p className="tx-notice">{t("transactions.loading")}</p> : null}
      {!failed && !waiting && rows.length === 0 ? (
        <div className="tx-empty">
          <p>{t("transactions.empty.title")}</p>
          <p>{inUse > 0 || search ? t("transactions.empty.filtered") : t("transactions.empty.body")}</p>
        </div>
      ) : null}
      {!failed && rows.length > 0 ? (
        <ul className="tx-rows" aria-label={t("transactions.title")}>
          {rows.map((row) => (
            <li key={row.id}>
              <button
                type="button"
                className="tx-row"
                data-number={row.transactionNumber}
                onClick={() => open(row)}
                onContextMenu={(event) => {
                  event.preventDefault();
                  menu.open({
                    ...menuPoint(event),
                    entries: [
                      { label: t("transactions.viewDetails"), run: () => open(row) },
                      { label: t("transactions.copyNumber"), run: () => copy(row.transactionNumber) },
                    ],
                  });
                }}
              >
                <LifecycleMark row={row} />
                <span className="tx-time">{fmt.formatTime(row.createdAt)}</span>
                <span className="tx-row-number">
                  <bdi>{row.transactionNumber}</bdi>
                  {row.legalNumber ? <small> · {row.legalNumber}</small> : null}
                </span>
                {row.offline ? <span className={`tx-offline is-${row.offline}`}>{t(`transactions.offline.${row.offline}`)}</span> : null}
                {row.type !== "sale" ? <TypeWord type={row.type} /> : null}
                <Glance row={{ employeeName: null, ...row, discountTotalUsd: row.discountTotalUsd ?? "0" }} />
                <span className="tx-total">{fmt.formatUsdFromString(row.totalUsd)}</span>
              </button>
            </li>
          ))}
        </ul>
      ) : null}
      {menu.menu ? <ContextMenu menu={menu.menu} label={t("transactions.title")} onClose={menu.close} /> : null}
      {opened?.kind === "server" ? <TransactionDetailDialog transactionId={opened.id} onClose={() => setOpened(null)} /> : null}
      {opened?.kind === "offline" ? <OfflineSaleDialog entry={opened.entry} onClose={() => setOpened(null)} /> : null}
    </section>
  );
}
