// The language one receipt is printed in, with its captions, its formats and
// the locale the till lays it out in. A receipt in English, Arabic or French
// prints in that language whatever the page shows; any other or none prints
// in the page's own.
import { i18n } from "../i18n";
import { isLanguage, type Language } from "../../domain/lib/languages";
import { currentLocale } from "../i18n/locale-store";
import { inLocale } from "../format/locale-format";
import { translatedLabels, type ReceiptLabels, type Translate } from "../../domain/receipt/receipt-labels";
import { tillFormatters, type ReceiptFormatters } from "../../domain/receipt/receipt-formatters";

export interface ReceiptTexts {
  labels: ReceiptLabels;
  formatters: ReceiptFormatters;
  locale: Language;
}

/** The language a record names, when it is one the till prints ("fr-LB" counts as "fr"). */
export function receiptLanguage(language: string | null | undefined): Language | null {
  const base = typeof language === "string" ? language.split("-")[0]!.toLowerCase() : "";
  return isLanguage(base) ? base : null;
}

async function dictionaryIn(language: Language): Promise<Translate> {
  if (!i18n.hasResourceBundle(language, "pos")) await i18n.reloadResources([language], ["pos"]);
  const t = i18n.getFixedT(language, "pos");
  return (key, values) => t(key, values ?? {});
}

export async function receiptTexts(language: string | null | undefined, businessName: string): Promise<ReceiptTexts> {
  const locale = receiptLanguage(language) ?? currentLocale();
  const t = await dictionaryIn(locale);
  return { labels: translatedLabels(t, businessName), formatters: tillFormatters(inLocale(locale)), locale };
}
