// The report paper drawn as it prints: the title centred and bold with the
// header lines beneath, a dashed rule, each section (bold title, dashed rule,
// its rows), and the centred footer lines after a dashed rule. On screen it
// sits in a bordered card as wide as its roll; printed through the page it is
// the page.
import { Fragment } from "react";
import { paperBlocks, paperWidthOf, type PaperBlock, type ReportPaper } from "../../../domain/kit/printing/report-paper";
import "./printing.css";

const ALIGN = { left: "start", center: "center", right: "end" } as const;

function Block({ block }: { block: PaperBlock }) {
  if (block.kind === "table") {
    return (
      <table className="kit-paper-table">
        {block.columns ? (
          <thead>
            <tr>
              {block.columns.map((column, index) => (
                <th key={index} className={index === 0 ? "is-start" : "is-end"} scope="col">
                  {column}
                </th>
              ))}
            </tr>
          </thead>
        ) : null}
        <tbody>
          {block.rows.map((cells, rowIndex) => (
            <tr key={rowIndex}>
              {cells.map((cell, index) => (
                <td key={index} className={`is-${ALIGN[cell.align]}${cell.bold ? " is-bold" : ""}`}>
                  <bdi>{cell.text}</bdi>
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    );
  }
  const { row } = block;
  if (row.type === "separator") return <hr className="kit-paper-rule" />;
  const bold = row.type === "subtotal" || row.bold === true;
  return (
    <div className={`kit-paper-line${bold ? " is-bold" : ""}`}>
      <span>{row.label}</span>
      <bdi>{row.value}</bdi>
    </div>
  );
}

export function ReportPaperView({ paper }: { paper: ReportPaper }) {
  const footer = paper.footerLines ?? [];
  return (
    <article className="kit-paper" data-width={paperWidthOf(paper)}>
      <header className="kit-paper-head">
        <h3>{paper.title}</h3>
        {[paper.date, ...(paper.headerLines ?? [])].map((line, index) => (
          <p key={index}>{line}</p>
        ))}
      </header>
      <hr className="kit-paper-rule" />
      {paper.sections.map((section, index) => (
        <section key={index} className="kit-paper-section">
          <h4>{section.title}</h4>
          <hr className="kit-paper-rule" />
          {paperBlocks(section.rows).map((block, blockIndex) => (
            <Block key={blockIndex} block={block} />
          ))}
        </section>
      ))}
      {footer.length > 0 ? (
        <Fragment>
          <hr className="kit-paper-rule" />
          <footer className="kit-paper-foot">
            {footer.map((line, index) => (
              <p key={index}>{line}</p>
            ))}
          </footer>
        </Fragment>
      ) : null}
    </article>
  );
}

/** The paper in its bordered card, as a screen shows it. */
export function ReportPaperCard({ paper }: { paper: ReportPaper }) {
  return (
    <div className="kit-paper-card">
      <ReportPaperView paper={paper} />
    </div>
  );
}
