// Busy hours: a weekday × hour grid, Monday first, darker for busier, each
// cell described for a screen reader and a pointer by the page's own words
// ("{{value}} sales, {{amount}}"). Hours run from the start side, so the grid
// mirrors in right to left with the page. Drawn without the charting library.
import { useMemo } from "react";
import { heatGrid, type HourCell } from "../../../domain/kit/charts/chart-data";
import { localeFormat } from "../../format/locale-format";
import { useLocale } from "../../i18n/locale-store";
import "./charts.css";

export interface HeatMapProps {
  cells: readonly HourCell[];
  /** A cell's words: its number of sales and, where known, its amount. */
  describe(value: number, amount: string | undefined): string;
  title: string;
}

export function HeatMap({ cells, describe, title }: HeatMapProps) {
  useLocale((state) => state.locale);
  const format = localeFormat();
  const grid = useMemo(() => heatGrid(cells), [cells]);
  return (
    <figure className="kit-heat" aria-label={title}>
      <table>
        <thead>
          <tr>
            <td />
            {grid.rows[0]!.cells.map((cell) => (
              <th key={cell.hour} scope="col">
                {cell.hour % 3 === 0 ? format.formatHour(cell.hour) : ""}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {grid.rows.map((row) => (
            <tr key={row.weekday}>
              <th scope="row">{format.formatWeekday(row.weekday)}</th>
              {row.cells.map((cell) => {
                const words = describe(cell.value, cell.amount);
                return <td key={cell.hour} className="kit-heat-cell" data-shade={cell.shade} title={words} aria-label={words} />;
              })}
            </tr>
          ))}
        </tbody>
      </table>
    </figure>
  );
}
