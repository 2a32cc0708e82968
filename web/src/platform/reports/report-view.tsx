// A report drawn on screen as it reads on paper: its title, date line,
// sections of labelled values, subtotals, separators and tables, and its
// footer lines. A screen's own sections may tone a row green or in the
// destructive colour.
import type { ReportPayload, ReportRow, ScreenRow, ScreenSection } from "../../domain/till-core/report-rows";
import "./report-view.css";

const toneClass = (row: ScreenRow) => (row.tone ? ` is-${row.tone}` : "");

// An amount has no letter to set its direction by, so in an Arabic report its
// isolate took the page's and "-$2.01" read "$2.01-"; the till writes amounts
// left to right in every language, as on paper. Values with letters (names,
// "89,500 LBP") keep the direction their letters give.
const LETTER = /\p{L}/u;
function Value({ text }: { text: string }) {
  return <bdi dir={LETTER.test(text) ? undefined : "ltr"}>{text}</bdi>;
}

function Row({ row }: { row: ScreenRow }) {
  const shown: ReportRow = row;
  switch (shown.type) {
    case "separator":
      return <hr className="report-separator" />;
    case "subtotal":
      return (
        <div className={`report-row is-subtotal${toneClass(row)}`}>
          <span>{shown.label}</span>
          <Value text={shown.value} />
        </div>
      );
    case "tableHeader":
      return (
        <div className="report-table-row is-header" style={{ gridTemplateColumns: `2fr repeat(${shown.columns.length - 1}, 1fr)` }}>
          {shown.columns.map((column, index) => (
            <span key={index} className={index === 0 ? undefined : "is-right"}>
              {column}
            </span>
          ))}
        </div>
      );
    case "table":
      return (
        <div className="report-table-row" style={{ gridTemplateColumns: `2fr repeat(${shown.cells.length - 1}, 1fr)` }}>
          {shown.cells.map((cell, index) => (
            <span key={index} className={`is-${cell.align}${cell.bold ? " is-bold" : ""}`}>
              <Value text={cell.text} />
            </span>
          ))}
        </div>
      );
    default:
      return (
        <div className={`report-row${shown.bold ? " is-bold" : ""}${toneClass(row)}`}>
          <span>{shown.label}</span>
          <Value text={shown.value} />
        </div>
      );
  }
}

/** Sections alone, as cards of a report screen. */
export function ReportSections({ sections }: { sections: readonly ScreenSection[] }) {
  return (
    <>
      {sections.map((section, index) => (
        <section key={index} className="report-section">
          <h4>{section.title}</h4>
          {section.rows.map((row, rowIndex) => (
            <Row key={rowIndex} row={row} />
          ))}
        </section>
      ))}
    </>
  );
}

/** A whole report; its sections may be a screen's own, with tones. */
export type ShownReport = Omit<ReportPayload, "sections"> & { sections: readonly ScreenSection[] };

export function ReportView({ payload, className = "" }: { payload: ShownReport; className?: string }) {
  return (
    <article className={`report-view ${className}`.trim()}>
      <h3 className="report-title">{payload.title}</h3>
      {payload.headerLines.map((header, index) => (
        <p key={index} className="report-meta">
          {header}
        </p>
      ))}
      <ReportSections sections={payload.sections} />
      {payload.footerLines.map((footer, index) => (
        <p key={index} className="report-meta">
          {footer}
        </p>
      ))}
    </article>
  );
}
