// The page's dictionaries. Resources are bundled, so the first render already
// has its texts, in the language stored for this device (else English).
//
// Each language folder holds one file per namespace and feature, named
// "<namespace>.json" or "<namespace>.<feature>.json"; the files of one
// namespace are merged, so features add texts without sharing a file.
import i18next from "i18next";
import { initReactI18next } from "react-i18next";
import { persistedState, safeLocalStorage } from "../lib/storage";
import { DEFAULT_LANGUAGE, isLanguage, type Language } from "./languages";

export const namespaces = ["auth", "nav", "pos", "admin", "ess"] as const;
export type Namespace = (typeof namespaces)[number];

type Tree = { [key: string]: string | Tree };
export type Dictionaries = Record<Language, Record<Namespace, Tree>>;

const files = import.meta.glob<Tree>("./*/*.json", { eager: true, import: "default" });

/** Merges the files of each language and namespace; a key given twice is a mistake. */
export function mergeDictionaries(found: Record<string, Tree>): Dictionaries {
  const out = {} as Dictionaries;
  for (const [path, tree] of Object.entries(found).sort(([a], [b]) => a.localeCompare(b))) {
    const match = /^\.\/(\w+)\/(\w+)(?:\.[\w-]+)?\.json$/.exec(path);
    if (!match) throw new Error(`dictionary file ${path} is not named <namespace>[.<feature>].json`);
    const [, language, namespace] = match as unknown as [string, Language, Namespace];
    if (!(namespaces as readonly string[]).includes(namespace)) throw new Error(`dictionary file ${path} names no namespace`);
    out[language] ??= {} as Record<Namespace, Tree>;
    out[language][namespace] = mergeTree(out[language][namespace] ?? {}, tree, path);
  }
  return out;
}

function mergeTree(into: Tree, from: Tree, path: string, prefix = ""): Tree {
  for (const [key, value] of Object.entries(from)) {
    const existing = into[key];
    if (typeof value === "object" && (existing === undefined || typeof existing === "object")) {
      into[key] = mergeTree(existing ?? {}, value, path, `${prefix}${key}.`);
    } else if (existing !== undefined) {
      throw new Error(`dictionary key ${prefix}${key} is given twice (again in ${path})`);
    } else {
      into[key] = value;
    }
  }
  return into;
}

export const dictionaries: Dictionaries = mergeDictionaries(files);

export const i18n = i18next.createInstance();

const stored = persistedState(safeLocalStorage(), "pos_locale")?.locale;

void i18n.use(initReactI18next).init({
  lng: isLanguage(stored) ? stored : DEFAULT_LANGUAGE,
  fallbackLng: DEFAULT_LANGUAGE,
  ns: [...namespaces],
  defaultNS: "pos",
  resources: dictionaries,
  initAsync: false,
  // React escapes what it renders; dictionary texts are never HTML.
  interpolation: { escapeValue: false },
  returnNull: false,
});
