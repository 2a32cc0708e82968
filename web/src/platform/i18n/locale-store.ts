// The language in force: the device's until a person signs in, then that
// person's own. Applying a language switches the dictionaries and the
// document's language and direction.
import { create } from "zustand";
import { createJSONStorage, persist } from "zustand/middleware";
import { writeAmountsIn } from "../../domain/till-core/amount-writing";
import { i18n } from "./index";
import { DEFAULT_LANGUAGE, isLanguage, languageInfo, type Language } from "../../domain/lib/languages";
import { forgetPersonLocale, personLocale, rememberPersonLocale } from "./person-locales";

export const LOCALE_STORE_KEY = "pos_locale";

interface LocaleState {
  deviceLocale: Language;
  personLocale: Language | null;
  locale: Language;
  /** Whose language is followed (the signed-in person), or null. */
  personId: string | null;
}

export function applyLanguage(language: Language, root: HTMLElement = document.documentElement): void {
  root.lang = language;
  const { formatting, rtl } = languageInfo(language);
  root.dir = rtl ? "rtl" : "ltr";
  writeAmountsIn({ locale: formatting, rtl });
  if (i18n.language !== language) void i18n.changeLanguage(language);
}

export const useLocale = create<LocaleState>()(
  persist(() => ({ deviceLocale: DEFAULT_LANGUAGE, personLocale: null, locale: DEFAULT_LANGUAGE, personId: null }) as LocaleState, {
    name: LOCALE_STORE_KEY,
    storage: createJSONStorage(() => localStorage),
    // Only the device's language is kept; a person's lives in their entry.
    partialize: (state) => ({ locale: state.deviceLocale }),
    merge: (stored, current) => {
      const device = (stored as { locale?: unknown } | undefined)?.locale;
      const deviceLocale = isLanguage(device) ? device : current.deviceLocale;
      return { ...current, deviceLocale, locale: current.personLocale ?? deviceLocale };
    },
    onRehydrateStorage: () => (state) => {
      if (state) applyLanguage(state.locale);
    },
  }),
);

function settle(next: Partial<LocaleState>): void {
  useLocale.setState((state) => {
    const merged = { ...state, ...next };
    return { ...merged, locale: merged.personLocale ?? merged.deviceLocale };
  });
  applyLanguage(useLocale.getState().locale);
}

export function setLocale(language: Language): void {
  settle({ deviceLocale: language });
}

export function setPersonLocale(language: Language | null): void {
  settle({ personLocale: language });
}

/** At sign-in, sign-out and boot: follow that person's remembered language. */
export function restorePersonLocale(person: string | null): void {
  settle({ personId: person, personLocale: person ? (personLocale(person)?.locale ?? null) : null });
}

/** The person chose a language here: remember it until the server knows. */
export function choosePersonLocale(person: string, language: Language): void {
  rememberPersonLocale(person, { locale: language, unsynced: true });
  if (useLocale.getState().personId === person) setPersonLocale(language);
}

/** The server's value for the person; a pending different choice wins. */
export function adoptAccountLocale(person: string, language: Language | null): void {
  const entry = personLocale(person);
  if (entry?.unsynced && entry.locale !== language) return;
  if (language === null) forgetPersonLocale(person);
  else rememberPersonLocale(person, { locale: language, unsynced: false });
  if (useLocale.getState().personId === person) setPersonLocale(language);
}

export type SyncOutcome = { outcome: "nothing" } | { outcome: "saved"; locale: Language } | { outcome: "failed"; error: unknown };

const syncing = new Map<string, Promise<SyncOutcome>>();

/**
 * Tells the server the person's unsynced choice, again while a newer choice
 * arrives during the send. One sync per person at a time.
 */
export function syncPersonLocale(
  person: string,
  send: (language: Language) => Promise<unknown>,
  onSaved: (language: Language) => void,
): Promise<SyncOutcome> {
  const running = syncing.get(person);
  if (running) return running;
  const run = (async (): Promise<SyncOutcome> => {
    let result: SyncOutcome = { outcome: "nothing" };
    for (;;) {
      const entry = personLocale(person);
      if (!entry?.unsynced || useLocale.getState().personId !== person) return result;
      try {
        await send(entry.locale);
      } catch (error) {
        return { outcome: "failed", error };
      }
      if (personLocale(person)?.locale === entry.locale) {
        rememberPersonLocale(person, { locale: entry.locale, unsynced: false });
        onSaved(entry.locale);
      }
      result = { outcome: "saved", locale: entry.locale };
    }
  })().finally(() => syncing.delete(person));
  syncing.set(person, run);
  return run;
}

/** The language the page speaks now, for code outside a render. */
export function currentLocale(): Language {
  return useLocale.getState().locale;
}
