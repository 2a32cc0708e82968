// Each person's own language on this device, kept until the server has been
// told ("unsynced") and afterwards as the last known choice. When the device
// cannot keep it, it lasts as long as the page.
import { isLanguage, type Language } from "../../domain/lib/languages";
import { readStoredJson, safeLocalStorage, writeStoredText } from "../../domain/lib/storage";

export const PERSON_LOCALES_KEY = "pos_person_locales";
export const PERSON_LOCALES_LIMIT = 50;

export interface PersonLocale {
  locale: Language;
  unsynced: boolean;
}

type Table = Record<string, PersonLocale>;

let inMemory: Table | null = null;

function readStored(): Table {
  const stored = readStoredJson(safeLocalStorage(), PERSON_LOCALES_KEY);
  return stored && typeof stored === "object" && !Array.isArray(stored) ? (stored as Table) : {};
}

function valid(table: Table): Table {
  const kept: Table = {};
  for (const [person, entry] of Object.entries(table)) {
    if (entry && isLanguage(entry.locale)) kept[person] = { locale: entry.locale, unsynced: entry.unsynced === true };
  }
  return kept;
}

export function readPersonLocales(): Table {
  return valid(inMemory ?? readStored());
}

function write(table: Table): void {
  const entries = Object.entries(table).slice(-PERSON_LOCALES_LIMIT);
  const kept = Object.fromEntries(entries);
  if (writeStoredText(safeLocalStorage(), PERSON_LOCALES_KEY, JSON.stringify(kept))) {
    inMemory = null;
  } else {
    if (inMemory === null) {
      console.warn("[locale] a person's language could not be kept on this machine; it holds until the app closes");
    }
    inMemory = kept;
  }
}

export function personLocale(person: string): PersonLocale | undefined {
  return readPersonLocales()[person];
}

/** Remembers a person's language; the newest entry goes last. */
export function rememberPersonLocale(person: string, entry: PersonLocale): void {
  const table = readPersonLocales();
  delete table[person];
  table[person] = entry;
  write(table);
}

export function forgetPersonLocale(person: string): void {
  const table = readPersonLocales();
  if (!(person in table)) return;
  delete table[person];
  write(table);
}

/** For tests: forget the in-memory table. */
export function resetPersonLocalesForTests(): void {
  inMemory = null;
}
