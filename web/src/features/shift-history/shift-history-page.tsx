// The back office's shift history: every till shift with its opening and
// closing counts and how the count came out, narrowed by register, cashier,
// status and days, twenty a page, with the page's tiles and one shift's
// details in a dialog.
import { keepPreviousData, useQuery } from "@tanstack/react-query";
import { MoreVertical } from "lucide-react";
import { useEffect, useState, type KeyboardEvent as ReactKeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import type { ShiftRow } from "../../../../contract/server";
import {
  anyShiftFilter,
  cashierFilterShown,
  changeShiftFilters,
  COUNT_CHECK_TONE,
  countCheck,
  FIRST_SHIFT_VIEW,
  NO_SHIFT_FILTERS,
  pageWithin,
  pressOpenTile,
  pressTotalTile,
  SHIFT_STATUS_TONE,
  SHIFTS_PAGE_SIZE,
  shiftDuration,
  shiftListRequest,
  shiftPageTiles,
  type ShiftFilters,
  type ShiftListView,
  type ShiftStatus,
} from "../../domain/till-core/shift-history";
import { localeFormat } from "../../platform/format/locale-format";
import { Pager } from "../../platform/kit/lists/pager";
import { offsetPage } from "../../platform/kit/lists/paging";
import { ListTable } from "../../platform/kit/lists/list-table";
import { MetricTile } from "../../platform/kit/tiles/metric-tile";
import { ContextMenu, menuPoint, useContextMenu, type MenuEntry } from "../../platform/lib/context-menu";
import { OutsideText } from "../../platform/lib/outside-text";
import { toast } from "../../platform/notify/toast-store";
import { UserPicker } from "../../platform/people/user-picker";
import { procedureKey } from "../../platform/server/query-client";
import { registersQuery } from "../../platform/server/queries";
import { usePage } from "../../platform/session/page-objects";
import { ShiftDetailsDialog } from "./shift-details-dialog";
import { ToneBadge } from "./tone-badge";
import "./shift-history.css";

const STATUSES: readonly ShiftStatus[] = ["open", "closed", "suspended"];

function Filters({ view, onChange }: { view: ShiftListView; onChange: (patch: Partial<ShiftFilters>) => void }) {
  const { t } = useTranslation("pos");
  const { server, session } = usePage();
  const user = session((state) => state.user);
  const registers = useQuery(registersQuery(server));
  const { filters } = view;
  return (
    <div className="shift-filters" role="group" aria-label={t("shiftHistory.filters.label")}>
      <label>
        {t("shiftHistory.filters.register")}
        <select value={filters.registerId ?? ""} onChange={(event) => onChange({ registerId: event.target.value || null })}>
          <option value="">{t("shiftHistory.filters.allRegisters")}</option>
          {(registers.data ?? []).map((register) => (
            <option key={register.id} value={register.id}>
              {register.name}
            </option>
          ))}
        </select>
      </label>
      {cashierFilterShown(user) ? (
        <div className="shift-filter-cashier">
          <UserPicker
            label={t("shiftHistory.filters.cashier")}
            value={filters.cashierId}
            onChange={(person) => onChange({ cashierId: person.id })}
          />
          {filters.cashierId ? (
            <button type="button" className="shift-link" onClick={() => onChange({ cashierId: null })}>
              {t("shiftHistory.filters.allCashiers")}
            </button>
          ) : null}
        </div>
      ) : null}
      <label>
        {t("shiftHistory.filters.status")}
        <select value={filters.status ?? ""} onChange={(event) => onChange({ status: (event.target.value || null) as ShiftStatus | null })}>
          <option value="">{t("shiftHistory.filters.allStatuses")}</option>
          {STATUSES.map((status) => (
            <option key={status} value={status}>
              {t(`shiftHistory.status.${status}`)}
            </option>
          ))}
        </select>
      </label>
      <label>
        {t("shiftHistory.filters.from")}
        <input type="date" value={filters.fromDate} onChange={(event) => onChange({ fromDate: event.target.value })} />
      </label>
      <label>
        {t("shiftHistory.filters.to")}
        <input type="date" value={filters.toDate} onChange={(event) => onChange({ toDate: event.target.value })} />
      </label>
      {anyShiftFilter(filters) ? (
        <button type="button" className="shift-link" onClick={() => onChange(NO_SHIFT_FILTERS)}>
          {t("shiftHistory.filters.clear")}
        </button>
      ) : null}
    </div>
  );
}

function useShiftCells() {
  const { t } = useTranslation("pos");
  const format = localeFormat();
  const money = (amount: string | null) => (amount === null || amount === "" ? t("shiftHistory.none") : format.formatUsdFromString(amount));
  const duration = (row: ShiftRow) => {
    const span = shiftDuration(row.openedAt, row.closedAt);
    return span ? t("shiftHistory.duration", span) : "";
  };
  return { t, format, money, duration };
}

export function ShiftHistoryPage() {
  const { server } = usePage();
  const { t, format, money, duration } = useShiftCells();
  const [view, setView] = useState<ShiftListView>(FIRST_SHIFT_VIEW);
  const [selected, setSelected] = useState<string | null>(null);
  const [opened, setOpened] = useState<string | null>(null);
  const contextMenu = useContextMenu();
  const request = shiftListRequest(view);
  const shifts = useQuery({
    queryKey: procedureKey("pos.shifts.list", request),
    queryFn: () => server.pos.shifts.list.query(request),
    placeholderData: keepPreviousData,
  });

  const total = shifts.data?.total;
  useEffect(() => {
    if (total === undefined) return;
    const page = pageWithin(view.page, total);
    if (page !== view.page) setView((current) => ({ ...current, page }));
  }, [total, view.page]);

  const apply = (next: { view: ShiftListView; changed: boolean }) => {
    if (!next.changed) return;
    setView(next.view);
    if (selected !== null) {
      setSelected(null);
      toast.warning(t("shiftHistory.selectionCleared"), undefined, "shift-history-selection");
    }
  };
  const filter = (patch: Partial<ShiftFilters>) => apply(changeShiftFilters(view, patch));

  const rows = shifts.data?.shifts;
  const tiles = shiftPageTiles(rows ?? []);
  const rowEntries = (row: ShiftRow): MenuEntry[] => [
    { label: t("shiftHistory.actions.view"), run: () => setOpened(row.id) },
    { label: t("shiftHistory.actions.byCashier"), run: () => filter({ cashierId: row.cashierId }) },
    { label: t("shiftHistory.actions.onRegister"), run: () => filter({ registerId: row.registerId }) },
  ];
  const rowKeys = (row: ShiftRow) => (event: ReactKeyboardEvent) => {
    if (event.target !== event.currentTarget) return;
    const key = event.key.toLowerCase();
    if (event.key === "Enter") setOpened(row.id);
    else if (key === "c") filter({ cashierId: row.cashierId });
    else if (key === "r") filter({ registerId: row.registerId });
    else return;
    event.preventDefault();
  };
  const at = offsetPage({ page: view.page + 1, perPage: SHIFTS_PAGE_SIZE, total });

  return (
    <div className="shift-history-page">
      <header className="shift-history-head">
        <h1 className="page-title">{t("shiftHistory.title")}</h1>
        <p>{t("shiftHistory.subtitle")}</p>
      </header>
      <Filters view={view} onChange={filter} />
      <div className="shift-tiles">
        <button type="button" className="shift-tile-button" onClick={() => apply(pressTotalTile(view))}>
          <MetricTile
            title={t("shiftHistory.tiles.total")}
            value={format.formatNumber(total ?? 0)}
            description={t("shiftHistory.tiles.totalNote")}
          />
        </button>
        <button
          type="button"
          className="shift-tile-button"
          aria-pressed={view.filters.status === "open"}
          onClick={() => apply(pressOpenTile(view))}
        >
          <MetricTile
            title={t("shiftHistory.tiles.open")}
            value={format.formatNumber(tiles.openShifts)}
            description={t("shiftHistory.tiles.onThisPage")}
          />
        </button>
        <MetricTile
          title={t("shiftHistory.tiles.avgDiscrepancy")}
          value={format.formatUsdFromString(tiles.avgDiscrepancy)}
          description={t("shiftHistory.tiles.onThisPage")}
        />
      </div>
      <ListTable
        headers={[
          t("shiftHistory.columns.register"),
          t("shiftHistory.columns.cashier"),
          t("shiftHistory.columns.openedAt"),
          t("shiftHistory.columns.closedAt"),
          t("shiftHistory.columns.duration"),
          t("shiftHistory.columns.status"),
          t("shiftHistory.columns.openingCash"),
          t("shiftHistory.columns.closingCash"),
          t("shiftHistory.columns.discrepancy"),
          t("shiftHistory.columns.check"),
          <span key="actions" className="shift-hidden">
            {t("shiftHistory.columns.actions")}
          </span>,
        ]}
        rows={rows}
        rowKey={(row) => row.id}
        isPending={shifts.isPending}
        error={shifts.error}
        onRetry={() => void shifts.refetch()}
        emptyText={t("shiftHistory.empty")}
        failedText={(message) => t("shiftHistory.failed", { message })}
        permission="pos.shift.view_all"
        rowProps={(row) => ({
          tabIndex: 0,
          className: row.id === selected ? "is-selected" : undefined,
          onClick: () => setSelected(row.id),
          onDoubleClick: () => setOpened(row.id),
          onKeyDown: rowKeys(row),
          onFocus: () => setSelected(row.id),
        })}
        renderRow={(row) => {
          const check = countCheck(row.discrepancy);
          return (
            <>
              <td>
                <OutsideText text={row.registerName} />
              </td>
              <td>
                <OutsideText text={row.cashierName} />
              </td>
              <td className="shift-when">{format.formatDateTime(row.openedAt)}</td>
              <td className="shift-when">{row.closedAt ? format.formatDateTime(row.closedAt) : ""}</td>
              <td className="shift-when">
                <bdi>{duration(row)}</bdi>
              </td>
              <td>
                <ToneBadge tone={SHIFT_STATUS_TONE.list[row.status]}>{t(`shiftHistory.status.${row.status}`)}</ToneBadge>
              </td>
              <td className="shift-money">
                <bdi>{money(row.openingCash)}</bdi>
              </td>
              <td className="shift-money">
                <bdi>{money(row.closingCash)}</bdi>
              </td>
              <td className={`shift-money${check === "over" || check === "short" ? " is-emphasised" : ""}`}>
                <bdi>{check === "none" ? t("shiftHistory.none") : format.formatUsdFromString(row.discrepancy, true)}</bdi>
              </td>
              <td>
                <ToneBadge tone={COUNT_CHECK_TONE.list[check]}>{t(`shiftHistory.check.${check}`)}</ToneBadge>
              </td>
              <td>
                <button
                  type="button"
                  className="shift-row-menu"
                  aria-label={t("shiftHistory.actions.menu")}
                  onClick={(event) => {
                    event.stopPropagation();
                    contextMenu.open({ ...menuPoint(event), entries: rowEntries(row) });
                  }}
                >
                  <MoreVertical size={16} aria-hidden="true" />
                </button>
              </td>
            </>
          );
        }}
        footer={<Pager at={at} total={total} onPage={(page) => setView((current) => ({ ...current, page: page - 1 }))} />}
      />
      {contextMenu.menu ? <ContextMenu menu={contextMenu.menu} label={t("shiftHistory.actions.menu")} onClose={contextMenu.close} /> : null}
      {opened ? <ShiftDetailsDialog shiftId={opened} onClose={() => setOpened(null)} /> : null}
    </div>
  );
}
