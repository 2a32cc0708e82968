// The table of a list page with its four states: while loading, five
// placeholder rows; a failure, the page's sentence (else the server's) with
// "Try again"; a refusal for want of a permission or a module, the shared
// missing-permission panel in place of the table; no rows, the page's empty
// sentence. A row-cap notice goes under the rows when the server stopped
// short of the total.
//
//   <ListTable
//     caption={t("…")} headers={["Number", "Date", "Amount"]}
//     rows={query.data?.items} rowKey={(row) => row.id} renderRow={(row) => <><td>…</td></>}
//     isPending={query.isPending} error={query.error} onRetry={() => query.refetch()}
//     emptyText={t("…")} permission="admin.accounting.view"
//     selection={selection} rowLabel={(row) => row.number}    // tick boxes, when the page has bulk actions
//   />
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { refusalSubject } from "../../../domain/account/permissions";
import { MissingPermissionPanel } from "../../access/refusal";
import { toServerCallError } from "../../../domain/lib/call-error";
import { usePage } from "../../session/page-objects";
import { i18n } from "../../i18n";
import { localeFormat } from "../../format/locale-format";
import type { ListSelection } from "./selection";
import "./lists.css";

export const PLACEHOLDER_ROWS = 5;

export type ListFailure = { kind: "forbidden"; subject: ReturnType<typeof refusalSubject> } | { kind: "failed"; message: string };

/** How a list's failure reads: a refusal names its permission or module, else the message. */
export function listFailure(error: unknown, permission?: string): ListFailure | null {
  if (!error) return null;
  const failure = toServerCallError(error);
  const subject = refusalSubject(failure.message);
  if (failure.data?.code === "FORBIDDEN" || subject?.kind === "module")
    return { kind: "forbidden", subject: subject ?? (permission ? { kind: "permission", key: permission } : null) };
  return { kind: "failed", message: failure.message };
}

export function ListTable<Row>({
  caption,
  headers,
  rows,
  rowKey,
  renderRow,
  isPending,
  error,
  onRetry,
  emptyText,
  failedText,
  permission,
  rowProps,
  footer,
  selection,
  rowLabel,
}: {
  caption?: string;
  headers: readonly ReactNode[];
  rows: readonly Row[] | undefined;
  rowKey: (row: Row) => string;
  /** The cells of one row. */
  renderRow: (row: Row) => ReactNode;
  isPending: boolean;
  error: unknown;
  onRetry: () => void;
  emptyText: string;
  /** The page's own failure sentence around the server's message. */
  failedText?: (message: string) => string;
  /** Named by the panel when the refusal does not name its own. */
  permission?: string;
  rowProps?: (row: Row) => Record<string, unknown>;
  /** Under the rows: a row-cap notice, a pager, "Load more". */
  footer?: ReactNode;
  /** Adds a tick box to each row and one in the header for every row on screen. */
  selection?: ListSelection<string>;
  /** The row's name for its tick box ("Select INV-0042"). */
  rowLabel?: (row: Row) => string;
}) {
  const { t } = useTranslation("admin");
  const user = usePage().session((state) => state.user);
  const failure = listFailure(error, permission);
  if (failure?.kind === "forbidden") return <MissingPermissionPanel subject={failure.subject} user={user} />;
  const span = headers.length + (selection ? 1 : 0);
  const shownIds = !isPending && !failure ? (rows ?? []).map(rowKey) : [];
  const ticked = shownIds.filter((id) => selection?.has(id)).length;
  return (
    <div className="kit-list">
      <table className="kit-list-table" aria-busy={isPending || undefined}>
        {caption ? <caption>{caption}</caption> : null}
        <thead>
          <tr>
            {selection ? (
              <th scope="col" className="kit-list-tick">
                <input
                  type="checkbox"
                  aria-label={t("kit.lists.selectAll")}
                  disabled={shownIds.length === 0}
                  checked={shownIds.length > 0 && ticked === shownIds.length}
                  ref={(box) => {
                    if (box) box.indeterminate = ticked > 0 && ticked < shownIds.length;
                  }}
                  onChange={() =>
                    selection.setAll(
                      ticked === shownIds.length ? selection.ids.filter((id) => !shownIds.includes(id)) : [...selection.ids, ...shownIds],
                    )
                  }
                />
              </th>
            ) : null}
            {headers.map((header, at) => (
              <th key={at} scope="col">
                {header}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {isPending && !failure
            ? Array.from({ length: PLACEHOLDER_ROWS }, (_, at) => (
                <tr key={at} className="kit-list-placeholder" data-placeholder="">
                  {selection ? <td /> : null}
                  {headers.map((_header, cell) => (
                    <td key={cell}>
                      <span className="kit-list-bar" />
                    </td>
                  ))}
                </tr>
              ))
            : null}
          {failure ? (
            <tr className="kit-list-state">
              <td colSpan={span}>
                <div role="alert" className="kit-list-failed">
                  <p>{failedText ? failedText(failure.message) : failure.message}</p>
                  <button type="button" onClick={onRetry}>
                    {t("kit.lists.tryAgain")}
                  </button>
                </div>
              </td>
            </tr>
          ) : null}
          {!isPending && !failure && rows?.length === 0 ? (
            <tr className="kit-list-state">
              <td colSpan={span}>
                <p className="kit-list-empty">{emptyText}</p>
              </td>
            </tr>
          ) : null}
          {!isPending && !failure
            ? rows?.map((row) => (
                <tr key={rowKey(row)} aria-selected={selection ? selection.has(rowKey(row)) : undefined} {...rowProps?.(row)}>
                  {selection ? (
                    <td className="kit-list-tick">
                      <input
                        type="checkbox"
                        aria-label={t("kit.lists.selectRow", { name: rowLabel ? rowLabel(row) : rowKey(row) })}
                        checked={selection.has(rowKey(row))}
                        onChange={() => selection.toggle(rowKey(row))}
                      />
                    </td>
                  ) : null}
                  {renderRow(row)}
                </tr>
              ))
            : null}
        </tbody>
      </table>
      {footer}
    </div>
  );
}

export type RowCapKind = "narrowRange" | "narrowOrExport" | "openBox" | "totalsCoverAll";

/** The sentence for a list cut short by the server, or null when every row is shown. */
export function rowCapText(kind: RowCapKind, shown: number, total: number): string | null {
  if (!(total > shown)) return null;
  const { formatNumber } = localeFormat();
  return i18n.t(`kit.lists.rowCap.${kind}`, { ns: "admin", shown: formatNumber(shown), total: formatNumber(total) });
}

export function RowCapNotice({ kind, shown, total }: { kind: RowCapKind; shown: number; total: number }) {
  const text = rowCapText(kind, shown, total);
  return text ? (
    <p className="kit-list-cap" role="status">
      {text}
    </p>
  ) : null;
}
