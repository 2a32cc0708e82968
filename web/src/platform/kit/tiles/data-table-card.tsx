// The table card of a hub page: title and icon, then the table, five
// placeholder rows while it loads, the failure with "Try again", the empty
// text, and a caption and notice beneath.
import type { LucideIcon } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import "./tiles.css";

export interface DataColumn<Row> {
  key: string;
  header: string;
  /** Figures line up at the end; words start at the start. */
  align?: "start" | "end";
  cell(row: Row): ReactNode;
}

export interface DataTableCardProps<Row> {
  title: string;
  icon?: LucideIcon;
  columns: readonly DataColumn<Row>[];
  rows: readonly Row[] | undefined;
  rowKey(row: Row): string;
  loading?: boolean;
  /** The failure's words; the card offers "Try again" when `onRetry` is given. */
  error?: string | null;
  onRetry?(): void;
  emptyText?: string;
  caption?: ReactNode;
  notice?: ReactNode;
}

export const PLACEHOLDER_ROWS = 5;

function Body<Row>(props: DataTableCardProps<Row>) {
  const { t } = useTranslation("pos");
  const span = props.columns.length;
  if (props.loading) {
    return Array.from({ length: PLACEHOLDER_ROWS }, (_, index) => (
      <tr key={index} className="kit-table-placeholder" aria-hidden="true">
        {props.columns.map((column) => (
          <td key={column.key}>
            <span />
          </td>
        ))}
      </tr>
    ));
  }
  if (props.error) {
    return (
      <tr>
        <td colSpan={span} className="kit-table-state" role="alert">
          <span>{props.error}</span>
          {props.onRetry ? (
            <button type="button" className="kit-tile-button" onClick={props.onRetry}>
              {t("kit.tiles.tryAgain")}
            </button>
          ) : null}
        </td>
      </tr>
    );
  }
  if (!props.rows || props.rows.length === 0) {
    return (
      <tr>
        <td colSpan={span} className="kit-table-state">
          {props.emptyText ?? t("kit.tiles.empty")}
        </td>
      </tr>
    );
  }
  return props.rows.map((row) => (
    <tr key={props.rowKey(row)}>
      {props.columns.map((column) => (
        <td key={column.key} className={`is-${column.align ?? "start"}`}>
          {column.cell(row)}
        </td>
      ))}
    </tr>
  ));
}

export function DataTableCard<Row>(props: DataTableCardProps<Row>) {
  const Icon = props.icon;
  return (
    <section className="kit-tile kit-table-card">
      <h3 className="kit-tile-title">
        {Icon ? <Icon size={18} aria-hidden="true" /> : null}
        {props.title}
      </h3>
      <table aria-busy={props.loading ? true : undefined}>
        <thead>
          <tr>
            {props.columns.map((column) => (
              <th key={column.key} scope="col" className={`is-${column.align ?? "start"}`}>
                {column.header}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          <Body {...props} />
        </tbody>
      </table>
      {props.caption ? <p className="kit-tile-description">{props.caption}</p> : null}
      {props.notice ? <p className="kit-table-notice">{props.notice}</p> : null}
    </section>
  );
}
