// The back office's transaction history: every transaction of the business
// by the business's calendar days, with the statistics of what the filters
// choose, a page of rows at a time, and the detail and the void of a row.
// Narrowed to one employee's purchases when the address names the employee.
import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { TransactionHistoryInput, TransactionRow, TransactionType } from "../../../../contract/server";
import { hasPermission } from "../../domain/account/permissions";
import { todayIn, type CalendarDay } from "../../domain/calendar";
import {
  canVoid,
  filtersInUse,
  historyDays,
  historyFilterInput,
  historyStatsView,
  HISTORY_PRESETS,
  NO_FILTERS,
  SEARCH_MAX,
  transactionSearch,
  type HistoryFilters,
  type HistoryPreset,
} from "../../domain/till-core/transactions";
import { useBusinessFormat } from "../../platform/format/currency-config";
import { localeFormat } from "../../platform/format/locale-format";
import { ListTable } from "../../platform/kit/lists/list-table";
import { Pager } from "../../platform/kit/lists/pager";
import { DEFAULT_PER_PAGE, offsetPage } from "../../platform/kit/lists/paging";
import { useListSearch } from "../../platform/kit/lists/list-search";
import { actionVerdict, explainVerdict, useRowActionKeys, type RowAction } from "../../platform/kit/lists/row-actions";
import { UserPicker } from "../../platform/people/user-picker";
import { registersQuery } from "../../platform/server/queries";
import { procedureKey } from "../../platform/server/query-client";
import { usePage } from "../../platform/session/page-objects";
import { VoidDialog } from "../../platform/void/void-dialog";
import { CopyNumber } from "./copy-number";
import { ApprovedToggle, FilterSelect } from "./filter-choices";
import { Glance, LifecycleMark, marginText, TypeWord } from "./glance";
import { TransactionDetailDialog } from "./transaction-detail";
import "./transactions.css";

const TYPES = ["sale", "return", "exchange", "void"] as const;
/** Monday, as the business calendar's weeks start. */
const WEEK_STARTS_ON = 1;

function employeeOfAddress(): string | undefined {
  const id = new URLSearchParams(window.location.search).get("employeeId");
  return id && /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i.test(id) ? id : undefined;
}

function Stats({ input }: { input: TransactionHistoryInput }) {
  const { t } = useTranslation("pos");
  const { server, session } = usePage();
  const user = session((state) => state.user);
  const fmt = localeFormat();
  const stats = useQuery({
    queryKey: procedureKey("pos.transactions.stats", input),
    queryFn: () => server.pos.transactions.stats.query(input),
    retry: false,
  });
  if (!stats.data) return null;
  const data = stats.data;
  const view = historyStatsView(data, hasPermission(user, "admin.catalog.cost.view"));
  const usd = fmt.formatUsdFromString;
  return (
    <div className="tx-stats">
      <div className="tx-stat">
        <span>{t("transactions.stats.total")}</span>
        <strong>{fmt.formatNumber(data.totalTransactions)}</strong>
      </div>
      <div className="tx-stat">
        <span>{t("transactions.stats.sales")}</span>
        <strong>{usd(data.totalSalesUsd)}</strong>
        <small>
          {view.takenAndRefunded
            ? t("transactions.stats.takenRefunded", {
                gross: usd(view.takenAndRefunded.gross),
                refunded: usd(view.takenAndRefunded.refunded),
              })
            : t("transactions.stats.salesHint")}
        </small>
      </div>
      {view.profit ? (
        <div className={`tx-stat${view.profit.negative ? " is-destructive" : ""}`}>
          <span>{t("transactions.stats.profit")}</span>
          <strong>{usd(view.profit.grossProfitUsd)}</strong>
          <small>{t("transactions.stats.margin", { margin: marginText(fmt, view.profit.margin) })}</small>
          {view.profit.withoutCost ? <small>{t("transactions.stats.withoutCost", { n: view.profit.withoutCost })}</small> : null}
        </div>
      ) : null}
      <div className="tx-stat">
        <span>{t("transactions.stats.returns")}</span>
        <strong>{fmt.formatNumber(data.returnsCount)}</strong>
        <small>{usd(data.refundedUsd)}</small>
      </div>
      <div className="tx-stat">
        <span>{t("transactions.stats.voided")}</span>
        <strong>{fmt.formatNumber(data.voidedCount)}</strong>
      </div>
    </div>
  );
}

export function TransactionHistoryPage() {
  const { t } = useTranslation("pos");
  const { server, session } = usePage();
  const user = session((state) => state.user);
  const onTerminal = session((state) => state.sessionType) === "terminal";
  const fmt = localeFormat();
  const timeZone = useBusinessFormat((state) => state.timeZone);
  const [preset, setPreset] = useState<HistoryPreset>("all");
  const [custom, setCustom] = useState<{ from: CalendarDay | null; to: CalendarDay | null }>({ from: null, to: null });
  const [type, setType] = useState<TransactionType | null>(null);
  const [filters, setFiltersNow] = useState<HistoryFilters>(NO_FILTERS);
  const [more, setMore] = useState(false);
  const [page, setPage] = useState(1);
  const [search, setSearchNow] = useState("");
  const [employeeId, setEmployeeId] = useState(employeeOfAddress);
  const [registerId, setRegisterId] = useState<string | null>(null);
  const [cashierId, setCashierId] = useState<string | null>(null);
  const registers = useQuery({ ...registersQuery(server), enabled: more });
  const [focused, setFocused] = useState<TransactionRow | null>(null);
  const [opened, setOpened] = useState<string | null>(null);
  const [voiding, setVoiding] = useState<TransactionRow | null>(null);
  // Every change of what is chosen starts again from the first page.
  const setFilters = (next: HistoryFilters) => {
    setFiltersNow(next);
    setPage(1);
  };
  const setSearch = (next: string) => {
    setSearchNow(next);
    setPage(1);
  };
  const [typed, setTyped] = useListSearch(search, setSearch);

  const days = historyDays(preset, todayIn(timeZone, Date.now()), WEEK_STARTS_ON, custom);
  const input: TransactionHistoryInput = {
    ...(type ? { type } : {}),
    ...(historyFilterInput(filters) as TransactionHistoryInput),
    ...(days.kind === "days" ? { fromDate: days.from, toDate: days.to } : {}),
    ...(employeeId ? { employeeId } : {}),
    ...(registerId ? { registerId } : {}),
    ...(cashierId ? { cashierId } : {}),
    ...(transactionSearch(search) ? { search: transactionSearch(search) } : {}),
  };
  const at = offsetPage({ page, perPage: DEFAULT_PER_PAGE });
  const listed = useQuery({
    queryKey: procedureKey("pos.transactions.list", { ...input, page }),
    queryFn: () => server.pos.transactions.list.query({ ...input, limit: at.limit, offset: at.offset }),
    enabled: days.kind !== "invalid",
    retry: false,
  });
  const total = listed.data?.total;
  const shownAt = offsetPage({ page, perPage: DEFAULT_PER_PAGE, total });

  const open: RowAction<TransactionRow> = { id: "open", label: t("transactions.history.open"), key: "Enter", targets: "one" };
  const voidAction: RowAction<TransactionRow> = {
    id: "void",
    label: t("voidDialog.title"),
    targets: "one",
    permission: "pos.sale.void",
    rules: [
      { allowed: () => onTerminal, refusal: t("transactions.history.needsTerminal") },
      { allowed: (row) => canVoid(row), refusal: t("transactions.history.onlyCompleted") },
    ],
  };
  const run = (action: RowAction<TransactionRow>, rows: readonly TransactionRow[]) => {
    if (action.id === "open") setOpened(rows[0]!.id);
    else setVoiding(rows[0]!);
  };
  useRowActionKeys([open, voidAction], focused ? [focused] : [], user, run);
  const tryVoid = (row: TransactionRow) => {
    if (explainVerdict(actionVerdict(voidAction, [row], user))) run(voidAction, [row]);
  };
  const seesCosts = hasPermission(user, "admin.catalog.cost.view");
  const headers = [
    t("transactions.history.number"),
    t("transactions.history.legalNumber"),
    t("transactions.history.type"),
    t("transactions.history.status"),
    t("transactions.history.details"),
    t("transactions.history.register"),
    t("transactions.history.cashier"),
    t("transactions.history.total"),
    ...(seesCosts ? [t("transactions.history.profit")] : []),
    t("transactions.history.outstanding"),
    t("transactions.history.date"),
    "",
  ];

  return (
    <section className="tx-page tx-history">
      <h1 className="page-title">{t("transactions.title")}</h1>
      <Stats input={input} />
      <div className="tx-tools">
        <label className="tx-filter">
          <span>{t("transactions.history.dates")}</span>
          <select
            value={preset}
            onChange={(event) => {
              setPreset(event.target.value as HistoryPreset);
              setPage(1);
            }}
          >
            {HISTORY_PRESETS.map((choice) => (
              <option key={choice} value={choice}>
                {t(`transactions.preset.${choice}`)}
              </option>
            ))}
          </select>
        </label>
        {preset === "custom" ? (
          <>
            <input
              type="date"
              aria-label={t("transactions.history.from")}
              value={custom.from ?? ""}
              onChange={(event) => setCustom((was) => ({ ...was, from: event.target.value || null }))}
            />
            <input
              type="date"
              aria-label={t("transactions.history.to")}
              value={custom.to ?? ""}
              onChange={(event) => setCustom((was) => ({ ...was, to: event.target.value || null }))}
            />
          </>
        ) : null}
        <label className="tx-filter">
          <span>{t("transactions.history.type")}</span>
          <select
            value={type ?? ""}
            onChange={(event) => {
              setType((event.target.value || null) as TransactionType | null);
              setPage(1);
            }}
          >
            <option value="">{t("transactions.filter.any")}</option>
            {TYPES.map((choice) => (
              <option key={choice} value={choice}>
                {t(`transactions.type.${choice}`)}
              </option>
            ))}
          </select>
        </label>
        <FilterSelect name="status" filters={filters} onChange={setFilters} />
        <FilterSelect name="buyer" filters={filters} onChange={setFilters} />
        <FilterSelect name="payment" filters={filters} onChange={setFilters} />
        <input
          type="search"
          className="tx-search"
          value={typed}
          maxLength={SEARCH_MAX}
          aria-label={t("transactions.search")}
          placeholder={t("transactions.searchPlaceholder")}
          onChange={(event) => setTyped(event.target.value)}
        />
        <button type="button" aria-expanded={more} onClick={() => setMore((was) => !was)}>
          {t("transactions.history.more")}
        </button>
        {filtersInUse(filters) > 0 || type || preset !== "all" || registerId || cashierId ? (
          <button
            type="button"
            className="tx-clear"
            onClick={() => {
              setType(null);
              setPreset("all");
              setRegisterId(null);
              setCashierId(null);
              setFilters(NO_FILTERS);
            }}
          >
            {t("transactions.clearFilters")}
          </button>
        ) : null}
      </div>
      {more ? (
        <div className="tx-filter-panel">
          <FilterSelect name="orderType" filters={filters} onChange={setFilters} />
          <FilterSelect name="discount" filters={filters} onChange={setFilters} />
          <FilterSelect name="delivery" filters={filters} onChange={setFilters} />
          <ApprovedToggle filters={filters} onChange={setFilters} />
          <label className="tx-filter">
            <span>{t("transactions.history.register")}</span>
            <select
              value={registerId ?? ""}
              onChange={(event) => {
                setRegisterId(event.target.value || null);
                setPage(1);
              }}
            >
              <option value="">{t("transactions.filter.any")}</option>
              {(registers.data ?? []).map((register) => (
                <option key={register.id} value={register.id}>
                  {register.name}
                </option>
              ))}
            </select>
          </label>
          {hasPermission(user, "pos.user.view") ? (
            <UserPicker
              label={t("transactions.history.cashier")}
              value={cashierId}
              onChange={(person) => {
                setCashierId(person.id);
                setPage(1);
              }}
            />
          ) : null}
        </div>
      ) : null}
      {employeeId ? (
        <p className="tx-chip">
          {t("transactions.history.oneEmployee")}
          <button type="button" aria-label={t("transactions.clearFilters")} onClick={() => setEmployeeId(undefined)}>
            ×
          </button>
        </p>
      ) : null}
      {days.kind === "invalid" ? <p className="tx-notice">{t("transactions.history.pickDays")}</p> : null}
      <ListTable
        caption={t("transactions.title")}
        headers={headers}
        rows={listed.data?.transactions}
        rowKey={(row) => row.id}
        isPending={days.kind !== "invalid" && listed.isPending}
        error={listed.error}
        onRetry={() => void listed.refetch()}
        emptyText={t("transactions.empty.title")}
        failedText={(message) => t("transactions.loadFailed", { message })}
        rowProps={(row) => ({
          tabIndex: 0,
          "data-number": row.transactionNumber,
          onFocus: () => setFocused(row),
          onDoubleClick: () => setOpened(row.id),
        })}
        renderRow={(row) => (
          <>
            <td>
              <CopyNumber number={row.transactionNumber} />
            </td>
            <td>
              <bdi>{row.legalNumber ?? ""}</bdi>
            </td>
            <td>
              <TypeWord type={row.type} />
            </td>
            <td>
              <LifecycleMark row={row} />
            </td>
            <td>
              <Glance row={row} />
            </td>
            <td>{row.registerName}</td>
            <td>{row.cashierName}</td>
            <td className="tx-amount">{fmt.formatUsdFromString(row.totalUsd)}</td>
            {seesCosts ? (
              <td className="tx-amount">
                {row.profit
                  ? `${fmt.formatUsdFromString(row.profit.profitUsd)}${row.profit.marginPercent ? ` (${row.profit.marginPercent}%)` : ""}`
                  : "—"}
              </td>
            ) : null}
            <td className="tx-amount">{fmt.formatUsdFromString(row.outstandingUsd)}</td>
            <td>{fmt.formatDateTime(row.createdAt)}</td>
            <td className="tx-actions">
              <button type="button" onClick={() => setOpened(row.id)}>
                {t("transactions.history.open")}
              </button>
              {canVoid(row) && hasPermission(user, "pos.sale.void") ? (
                <button type="button" className="is-destructive" onClick={() => tryVoid(row)}>
                  {t("transactions.history.void")}
                </button>
              ) : null}
            </td>
          </>
        )}
        footer={<Pager at={shownAt} total={total} onPage={setPage} />}
      />
      {opened ? <TransactionDetailDialog transactionId={opened} onClose={() => setOpened(null)} /> : null}
      {voiding ? (
        <VoidDialog
          sale={{ id: voiding.id, transactionNumber: voiding.transactionNumber, totalUsd: voiding.totalUsd }}
          onClose={() => setVoiding(null)}
          onVoided={() => setVoiding(null)}
        />
      ) : null}
    </section>
  );
}
