// The three languages of the page and what goes with each.
export type Language = "en" | "ar" | "fr";

export interface LanguageInfo {
  code: Language;
  native: string;
  short: string;
  /** The locale used for numbers and dates. */
  formatting: string;
  rtl: boolean;
}

export const LANGUAGES: readonly LanguageInfo[] = [
  { code: "en", native: "English", short: "EN", formatting: "en-US", rtl: false },
  { code: "ar", native: "العربية", short: "ع", formatting: "ar-LB", rtl: true },
  { code: "fr", native: "Français", short: "FR", formatting: "fr-FR", rtl: false },
];

export const DEFAULT_LANGUAGE: Language = "en";

export function isLanguage(value: unknown): value is Language {
  return LANGUAGES.some((language) => language.code === value);
}

export function languageInfo(code: Language): LanguageInfo {
  return LANGUAGES.find((language) => language.code === code)!;
}
