// The close's second step: the shift's figures, the drawer arithmetic with
// the counted cash and its difference, and the reason and supervisor's PIN
// that a difference asks for.
import { useId } from "react";
import { useTranslation } from "react-i18next";
import type { ShiftSummary } from "../../../../contract/server";
import { ReportView } from "../../platform/reports/report-view";
import { useReportFormat } from "../../platform/reports/report-format";
import { amountText } from "../../domain/till-core/display";
import { subtractDecimal } from "../../../../contract/rules/decimal";
import { type DrawerRow, dollarDrawerRows } from "../../domain/till-core/drawer";
import { paymentBreakdownSection, roundingRows } from "../../domain/till-core/reports";
import { type ReportRow, type ScreenRow, isZero, line, subtotal, toned } from "../../domain/till-core/report-rows";
import { type CloseDifference, discrepancyStanding, liraDifferenceStanding } from "../../domain/till-core/shift";

function figuresPayload(summary: ShiftSummary, counted: string, difference: CloseDifference, fmt: ReturnType<typeof useReportFormat>) {
  const t = fmt.t;
  const usd = (value: string | number) => amountText(value, "USD");
  const net = subtractDecimal(summary.totalSalesUsd, summary.totalReturnsUsd);
  const transactions: ReportRow[] = [
    line(t("reports.sales"), fmt.count(summary.transactionCount)),
    line(t("reports.returns"), fmt.count(summary.returnCount)),
    line(t("reports.totalSales"), usd(summary.totalSalesUsd)),
    line(t("reports.totalReturns"), `-${usd(summary.totalReturnsUsd)}`),
    subtotal(t("reports.netSales"), usd(net)),
    ...roundingRows(summary, fmt),
  ];
  const standing = discrepancyStanding(difference.differenceUsd);
  const drawerLine = (row: DrawerRow): ScreenRow => {
    const shown = line(t(`shift.${row.key}`), `${row.sign}${usd(row.amount)}`);
    return row.key === "cashRefunds" ? toned(shown, "destructive") : shown;
  };
  const cash: ScreenRow[] = [
    ...dollarDrawerRows(summary).map(drawerLine),
    subtotal(t("reports.expectedCash"), usd(summary.expectedCash)),
    line(t("shiftClose.summary.counted"), usd(counted)),
    line(
      t("shiftClose.summary.discrepancy"),
      // The signed amount keeps its sign before it beside a word in Arabic.
      `\u2066${amountText(difference.differenceUsd, "USD", "auto")}\u2069 · ${t(`shift.close.${standing}`)}`,
      true,
    ),
  ];
  return {
    title: t("shiftClose.summary.title"),
    headerLines: [],
    footerLines: [],
    sections: [
      { title: t("reports.section.transactions"), rows: transactions },
      paymentBreakdownSection(summary, fmt),
      { title: t("shiftClose.summary.reconciliation"), rows: cash },
    ],
  };
}

function LiraCard({
  summary,
  liraCounted,
  difference,
}: {
  summary: ShiftSummary;
  liraCounted: string | null;
  difference: CloseDifference;
}) {
  const { t } = useTranslation("pos");
  const shown = !summary.liraAtRateUsd && (liraCounted !== null || !isZero(summary.expectedLbp) || !isZero(summary.openingLbp));
  if (!shown) return null;
  const lira = (value: string | number) => amountText(value, "LBP");
  const standing = difference.differenceLbp === null ? null : liraDifferenceStanding(difference.differenceLbp);
  return (
    <section className="report-section">
      <h4>{t("reports.section.liraDrawer")}</h4>
      {!isZero(summary.openingLbp) ? (
        <div className="report-row">
          <span>{t("shiftClose.summary.openingLira")}</span>
          <bdi>{lira(summary.openingLbp)}</bdi>
        </div>
      ) : null}
      <div className="report-row is-subtotal">
        <span>{t("reports.expectedLira")}</span>
        <bdi>{lira(summary.expectedLbp)}</bdi>
      </div>
      {liraCounted !== null && standing ? (
        <>
          <div className="report-row">
            <span>{t("reports.countedLira")}</span>
            <bdi>{lira(liraCounted)}</bdi>
          </div>
          <div className="report-row is-bold">
            <span>{t("reports.liraDifference")}</span>
            <bdi>{standing.ok ? t("shift.close.ok") : `${standing.sign}${lira(standing.amount)}`}</bdi>
          </div>
        </>
      ) : null}
    </section>
  );
}

export interface ApprovalFields {
  reasonShown: boolean;
  reasonNeeded: boolean;
  pinShown: boolean;
  reasonLabel: string;
  threshold: string | null;
}

export function ApprovalInputs(props: {
  fields: ApprovalFields;
  reason: string;
  pin: string;
  onReason: (value: string) => void;
  onPin: (value: string) => void;
}) {
  const { t } = useTranslation("pos");
  const reasonId = useId();
  const pinId = useId();
  const { fields } = props;
  if (!fields.reasonShown) return null;
  return (
    <div className="close-approval">
      <label className="shift-field" htmlFor={reasonId}>
        <span>{fields.reasonLabel}</span>
        <textarea
          id={reasonId}
          maxLength={300}
          rows={2}
          placeholder={t("shiftClose.summary.reasonPlaceholder")}
          value={props.reason}
          onChange={(event) => props.onReason(event.target.value)}
        />
      </label>
      {fields.pinShown ? (
        <>
          <p className="close-warning">{t("shift.close.approvalNeeded", { amount: amountText(fields.threshold ?? "0", "USD") })}</p>
          <label className="shift-field" htmlFor={pinId}>
            <span>{t("shiftClose.summary.supervisorPin")}</span>
            <input
              id={pinId}
              type="password"
              inputMode="numeric"
              autoComplete="off"
              maxLength={20}
              value={props.pin}
              onChange={(event) => props.onPin(event.target.value)}
            />
          </label>
          {fields.reasonNeeded && props.reason.trim() === "" ? (
            <p className="shift-error">{t("shiftClose.summary.reasonMissing")}</p>
          ) : null}
        </>
      ) : null}
    </div>
  );
}

export function SummaryFigures(props: { summary: ShiftSummary; counted: string; liraCounted: string | null; difference: CloseDifference }) {
  const fmt = useReportFormat();
  return (
    <>
      <ReportView payload={figuresPayload(props.summary, props.counted, props.difference, fmt)} className="close-figures" />
      <LiraCard summary={props.summary} liraCounted={props.liraCounted} difference={props.difference} />
    </>
  );
}
