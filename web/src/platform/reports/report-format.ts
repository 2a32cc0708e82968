// How the till's reports format what they show and print: texts in the
// cashier's language, dollars and lira as the till writes them, other
// currencies and dates as the locale does.
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import type { ReportRecord } from "../printing/print-hook";
import { inLocale } from "../format/locale-format";
import type { Language } from "../../domain/lib/languages";
import { useLocale } from "../i18n/locale-store";
import { amountText, TILL_WRITING } from "../../domain/till-core/display";
import type { Translate } from "../../../../contract/rules/errors";
import type { ReportFormat, ReportPayload } from "../../domain/till-core/report-rows";

/** How a report reads in `language`, with `t` the "pos" texts of that language. */
export function reportFormat(t: Translate, language: Language): ReportFormat {
  const format = inLocale(language);
  return {
    t,
    // Report paper writes dollars and lira as the till does in every language.
    usd: (amount) => amountText(amount, "USD", undefined, TILL_WRITING),
    money: (amount, currency) =>
      currency === "USD" || currency === "LBP"
        ? amountText(amount, currency, undefined, TILL_WRITING)
        : format.formatCurrencyFromString(amount, currency),
    count: (value) => format.formatNumber(value),
    dateTime: (value) => format.formatDateTime(value),
    arabic: language === "ar",
  };
}

/** The report format of the page's own language. */
export function useReportFormat(): ReportFormat {
  const { t } = useTranslation("pos");
  const language = useLocale((state) => state.locale);
  return useMemo(() => reportFormat((key, params) => t(key, params), language), [t, language]);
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
