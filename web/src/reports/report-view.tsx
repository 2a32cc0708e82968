// A report drawn on screen as it reads on paper: its title, date line,
// sections of labelled values, subtotals, separators and tables, and its
// footer lines.
import type { ReportPayload, ReportRow } from "../till-core/report-rows";
import "./reports.css";

function Row({ row }: { row: ReportRow }) {
  switch (row.type) {
    case "separator":
      return <hr className="report-separator" />;
    case "subtotal":
      return (
        <div className="report-row is-subtotal">
          <span>{row.label}</span>
          <bdi>{row.value}</bdi>
        </div>
      );
    case "tableHeader":
      return (
        <div className="report-table-row is-header" style={{ gridTemplateColumns: `2fr repeat(${row.columns.length - 1}, 1fr)` }}>
          {row.columns.map((column, index) => (
            <span key={index}>{column}</span>
          ))}
        </div>
      );
    case "table":
      return (
        <div className="report-table-row" style={{ gridTemplateColumns: `2fr repeat(${row.cells.length - 1}, 1fr)` }}>
          {row.cells.map((cell, index) => (
            <span key={index} className={`is-${cell.align}${cell.bold ? " is-bold" : ""}`}>
              <bdi>{cell.text}</bdi>
            </span>
          ))}
        </div>
      );
    default:
      return (
        <div className={`report-row${row.bold ? " is-bold" : ""}`}>
          <span>{row.label}</span>
          <bdi>{row.value}</bdi>
        </div>
      );
  }
}

export function ReportView({ payload, className = "" }: { payload: ReportPayload; className?: string }) {
  return (
    <article className={`report-view ${className}`.trim()}>
      <h3 className="report-title">{payload.title}</h3>
      {payload.headerLines.map((header, index) => (
        <p key={index} className="report-meta">
          {header}
        </p>
      ))}
      {payload.sections.map((section, index) => (
        <section key={index} className="report-section">
          <h4>{section.title}</h4>
          {section.rows.map((row, rowIndex) => (
            <Row key={rowIndex} row={row} />
          ))}
        </section>
      ))}
      {payload.footerLines.map((footer, index) => (
        <p key={index} className="report-meta">
          {footer}
        </p>
      ))}
    </article>
  );
}
