import { act, render, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../../test/fake-shell";
import type { ReportPaper } from "../../../domain/kit/printing/report-paper";
import { labelHtml } from "../../printing/label-html";
import { PagedPaper } from "./paged-paper";
import { printLabelWith } from "./print-label";
import { PRINT_MODE_ATTRIBUTE } from "./print-view";
import { PrintableReport, usePrintReportTable, type PrintableReportProps } from "./printable-report";
import { reportRecordOf } from "./print-report-paper";
import { ReportPaperCard } from "./report-paper-card";
import { FRAME_SANDBOX, printHtml, SandboxedFrame } from "./sandboxed-frame";

const AGING: PrintableReportProps = {
  businessName: "Cedar Grocery",
  title: "Accounts Receivable Aging",
  periodLabel: "As of 18 Dec 2026",
  table: {
    headers: ["Customer", "Current", "Total"],
    rows: [
      ["Hanna Haddad", 120.5, "$120.50"],
      ["Rami Khoury", null, ""],
    ],
    footerRows: [["All Customers", 120.5, "$120.50"]],
  },
};

describe("the printable report view", () => {
  it("heads the table with the business, title and period, sets figures at the end and the footer apart", () => {
    render(<PrintableReport {...AGING} />);
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Cedar Grocery");
    expect(screen.getByRole("heading", { level: 2 }).textContent).toBe("Accounts Receivable Aging");
    expect(screen.getByText("As of 18 Dec 2026")).toBeTruthy();
    const [head, body, foot] = screen.getAllByRole("rowgroup");
    expect(
      within(head!)
        .getAllByRole("columnheader")
        .map((cell) => cell.className),
    ).toEqual(["is-start", "is-end", "is-end"]);
    const rows = within(body!).getAllByRole("row");
    expect(
      within(rows[0]!)
        .getAllByRole("cell")
        .map((cell) => cell.textContent),
    ).toEqual(["Hanna Haddad", "120.5", "$120.50"]);
    expect(
      within(rows[1]!)
        .getAllByRole("cell")
        .map((cell) => cell.textContent),
    ).toEqual(["Rami Khoury", "", ""]);
    expect(foot!.tagName).toBe("TFOOT");
    expect(within(foot!).getAllByRole("cell")[0]!.textContent).toBe("All Customers");
  });

  it("is on the page and the page marked for printing only while the print runs, even when it fails", async () => {
    let finish!: (failed: boolean) => void;
    const print = vi.fn(
      () =>
        new Promise<void>((resolve, reject) => {
          finish = (failed) => (failed ? reject(new Error("no printer")) : resolve());
        }),
    );
    let printReport!: (report: PrintableReportProps) => Promise<void>;
    function Screen() {
      const printing = usePrintReportTable(print);
      printReport = printing.printReport;
      return <main>{printing.host}</main>;
    }
    render(<Screen />);
    expect(document.querySelector(".kit-print-host")).toBeNull();

    for (const failed of [false, true]) {
      let done!: Promise<void>;
      act(() => {
        done = printReport(AGING);
      });
      expect(print).toHaveBeenCalled();
      expect(document.documentElement.getAttribute(PRINT_MODE_ATTRIBUTE)).toBe("report");
      expect(document.querySelector(".kit-print-host h2")?.textContent).toBe("Accounts Receivable Aging");
      await act(async () => {
        finish(failed);
        await done.catch(() => undefined);
      });
      expect(document.documentElement.hasAttribute(PRINT_MODE_ATTRIBUTE)).toBe(false);
      expect(document.querySelector(".kit-print-host")).toBeNull();
    }
  });
});

const DAY_PAPER: ReportPaper = {
  title: "Daily Summary",
  date: "18 Dec 2026",
  headerLines: ["Cedar Grocery"],
  paperWidth: "58mm",
  sections: [
    {
      title: "Sales",
      rows: [
        { type: "labelValue", label: "Gross", value: "$250.00" },
        { type: "labelValue", label: "Refunds", value: "-$10.00", bold: true },
        { type: "separator" },
        { type: "subtotal", label: "Net", value: "$240.00" },
        { type: "tableHeader", columns: ["Item", "Qty", "Revenue"] },
        {
          type: "table",
          cells: [
            { text: "Tea", align: "left", bold: false },
            { text: "4", align: "right", bold: false },
            { text: "$8.00", align: "right", bold: true },
          ],
        },
        {
          type: "table",
          cells: [
            { text: "Cake", align: "left", bold: false },
            { text: "1", align: "center", bold: false },
            { text: "$3.00", align: "right", bold: false },
          ],
        },
      ],
    },
  ],
  footerLines: ["Printed by Nour"],
};

describe("the report paper card", () => {
  it("draws the paper as it prints: heading lines, bold rows, one table for consecutive table rows, and the footer", () => {
    const { container } = render(<ReportPaperCard paper={DAY_PAPER} />);
    const paper = container.querySelector(".kit-paper")!;
    expect(paper.getAttribute("data-width")).toBe("58mm");
    expect([...paper.querySelectorAll(".kit-paper-head p")].map((line) => line.textContent)).toEqual(["18 Dec 2026", "Cedar Grocery"]);
    expect([...paper.querySelectorAll(".kit-paper-line.is-bold")].map((line) => line.textContent)).toEqual([
      "Refunds-$10.00",
      "Net$240.00",
    ]);
    const tables = paper.querySelectorAll("table");
    expect(tables).toHaveLength(1);
    expect(tables[0]!.querySelectorAll("tbody tr")).toHaveLength(2);
    expect([...tables[0]!.querySelectorAll("tbody tr:first-child td")].map((cell) => cell.className)).toEqual([
      "is-start",
      "is-end",
      "is-end is-bold",
    ]);
    expect(tables[0]!.querySelector("tbody tr:last-child td:nth-child(2)")!.className).toBe("is-center");
    expect(paper.querySelector(".kit-paper-foot")!.textContent).toBe("Printed by Nour");
    // Beneath the heading, beneath the section title, the separator, before the footer.
    expect(paper.querySelectorAll("hr.kit-paper-rule")).toHaveLength(4);
  });

  it("hands the till's report printing the same paper, the date first among the header lines", () => {
    expect(reportRecordOf({ title: "X", date: "d", sections: [] })).toEqual({
      title: "X",
      date: "d",
      headerLines: [],
      sections: [],
      footerLines: [],
    });
    expect(reportRecordOf(DAY_PAPER)).toMatchObject({ headerLines: ["Cedar Grocery"], footerLines: ["Printed by Nour"] });
  });
});

describe("paged paper", () => {
  it("ends every page with its number of the whole count", () => {
    render(<PagedPaper pages={["Totals", "Documents 1–30", "Documents 31–40"]} />);
    expect(screen.getAllByRole("contentinfo").map((foot) => foot.textContent)).toEqual(["Page 1 of 3", "Page 2 of 3", "Page 3 of 3"]);
  });
});

describe("the sandboxed frame", () => {
  it("runs no script and carries the document's policy", () => {
    render(<SandboxedFrame title="Invoice 12" html="<p>Invoice 12</p><script>parent.alert(1)</script>" />);
    const frame = screen.getByTitle("Invoice 12") as HTMLIFrameElement;
    expect(frame.getAttribute("sandbox")).toBe(FRAME_SANDBOX);
    expect(FRAME_SANDBOX).not.toMatch(/allow-scripts|allow-top-navigation|allow-popups|allow-forms/);
    expect(frame.getAttribute("srcdoc")).toContain('http-equiv="Content-Security-Policy"');
  });

  it("prints in the till through the print view with its dialog, and tells a cancelled dialog and a failure apart", async () => {
    const shell = installFakeShell({ answers: { print_document_html: () => ({ outcome: "printed" }) } });
    expect(await printHtml("<p>Invoice 12</p>")).toBe("printed");
    const args = shell.calls[0]!.args.args as { html: string; showDialog: boolean; printerName: string | null };
    expect(args.showDialog).toBe(true);
    expect(args.printerName).toBeNull();
    expect(args.html).toContain("Content-Security-Policy");
    shell.answers.print_document_html = () => ({ outcome: "cancelled" });
    expect(await printHtml("<p>x</p>")).toBe("cancelled");
    shell.answers.print_document_html = () => {
      throw "The print view could not be opened";
    };
    expect(await printHtml("<p>x</p>")).toBe("failed");
  });
});

describe("printing a label", () => {
  const LABEL = { name: "Za'atar <500 g>", code: "6291041500213", price: "$4.50" };

  it.each([
    ["printed", "printed", 0],
    ["failed", "failed", 0],
    ["no-printer", "page", 1],
  ] as const)("a label printer's %s ends %s", async (onPrinter, outcome, pagePrints) => {
    const throughPage = vi.fn(async () => "printed" as const);
    expect(await printLabelWith(async () => onPrinter, LABEL, throughPage)).toBe(outcome);
    expect(throughPage).toHaveBeenCalledTimes(pagePrints);
    if (pagePrints) expect(throughPage).toHaveBeenCalledWith(labelHtml(LABEL));
  });

  it("says so when the page's print dialog was closed", async () => {
    expect(
      await printLabelWith(
        async () => "no-printer",
        LABEL,
        async () => "cancelled",
      ),
    ).toBe("cancelled");
  });
});
