// The sentences that explain how what the server booked differs from what
// the till rang, with each value formatted as what it is.
import type { SyncDiscrepancy } from "../../domain/offline/records";
import { fieldWords, type Words } from "./row-summary";

export interface ValueFormat {
  dateTime(iso: string): string;
  usd(text: string): string;
  lira(text: string): string;
  number(text: string): string;
}

/** A differing value as the person reads it; text that is not the kind expected stays as it came. */
export function formatValue(field: string, value: string, format: ValueFormat): string {
  if (value === "") return value;
  if (field === "rungAt") return Number.isNaN(Date.parse(value)) ? value : format.dateTime(value);
  if (!/^-?\d+(\.\d+)?$/.test(value.trim())) return value;
  if (field === "totalUsd") return format.usd(value);
  if (field === "totalLbp") return format.lira(value);
  if (field === "exchangeRate") return format.number(value);
  return value;
}

export function discrepancySentence(d: SyncDiscrepancy, t: Words, format: ValueFormat): string {
  switch (d.field) {
    case "stockShortfall":
      return t("settingsApp.sync.discrepancy.stockShortfall", { item: d.item ?? "", short: d.server, sold: d.till });
    case "sourceCartKept":
      return t("settingsApp.sync.discrepancy.sourceCartKept");
    case "sourceCartSold":
      return t("settingsApp.sync.discrepancy.sourceCartSold", { other: d.server });
    case "sourceCartCancelled":
      return t("settingsApp.sync.discrepancy.sourceCartCancelled");
    default:
      return t("settingsApp.sync.discrepancy.other", {
        field: fieldWords(d.field, t),
        till: formatValue(d.field, d.till, format),
        server: formatValue(d.field, d.server, format),
      });
  }
}
