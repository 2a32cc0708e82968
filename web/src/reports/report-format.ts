// How the till's reports format what they show and print: texts in the
// cashier's language, dollars and lira as the till writes them, other
// currencies and dates as the locale does.
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import type { ReportRecord } from "../printing/print-hook";
import { localeFormat } from "../format/locale-format";
import { amountText } from "../till-core/display";
import type { ReportFormat, ReportPayload } from "../till-core/report-rows";

export function useReportFormat(): ReportFormat {
  const { t, i18n } = useTranslation("pos");
  return useMemo(() => {
    const format = localeFormat();
    return {
      t: (key, params) => t(key, params),
      usd: (amount) => amountText(amount, "USD"),
      money: (amount, currency) =>
        currency === "USD" || currency === "LBP" ? amountText(amount, currency) : format.formatCurrencyFromString(amount, currency),
      count: (value) => format.formatNumber(value),
      dateTime: (value) => format.formatDateTime(value),
      arabic: i18n.language === "ar",
    };
  }, [t, i18n.language]);
}

/** The record the print hook sends to the report printer. */
export function reportRecord(payload: ReportPayload): ReportRecord {
  return {
    title: payload.title,
    date: payload.headerLines.join(" · "),
    sections: payload.sections.map((section) => ({
      title: section.title,
      rows: section.rows.map((row) => (row.type === "labelValue" ? { ...row, bold: row.bold ?? false } : row)),
    })),
    footerLines: payload.footerLines,
  };
}
