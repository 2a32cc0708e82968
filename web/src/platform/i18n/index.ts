// The page's dictionaries, loaded by language and namespace: the start loads
// the namespaces of the screens before sign-in in the language stored for
// this device (else English), and a screen that needs another namespace
// loads it in its route (`loadNamespaces`) before it is drawn. Switching the
// language loads the namespaces in use before the texts change.
//
// Each language folder holds one file per namespace and feature, named
// "<namespace>.json" or "<namespace>.<feature>.json"; the files of one
// namespace are merged, so features add texts without sharing a file.
import i18next, { type BackendModule } from "i18next";
import { initReactI18next } from "react-i18next";
import { persistedState, safeLocalStorage } from "../../domain/lib/storage";
import { lazyModule } from "../shell/lazy";
import { DEFAULT_LANGUAGE, isLanguage, type Language } from "../../domain/lib/languages";

export const namespaces = ["auth", "nav", "pos", "admin", "ess"] as const;
export type Namespace = (typeof namespaces)[number];

export type Tree = { [key: string]: string | Tree };
/** Dictionary files by their path from this folder, each loaded on demand. */
export type DictionaryFiles = Record<string, () => Promise<Tree>>;
export type Dictionaries = Record<Language, Record<Namespace, Tree>>;

/** The namespaces of the sign-in, pairing and not-found screens, and of the errors any screen may show. */
export const FIRST_SCREEN_NAMESPACES: readonly Namespace[] = ["auth", "nav", "admin"];

// The page's start lists only the first screen's files (keep the patterns to
// its namespaces above): each file listed costs the start its import, taken
// or not. Of "admin" only its own file is the first screen's (the errors any
// screen may show): its features' files (the settings, the back office and
// their kit) come with the first area page, as every other namespace does.
// The list of the others is a script of its own, loaded with the first
// namespace beyond them.
const firstScreenFiles: DictionaryFiles = import.meta.glob<Tree>(["./*/{auth,nav}.json", "./*/{auth,nav}.*.json", "./*/admin.json"], {
  import: "default",
});
const loadLaterFiles = lazyModule(() => import("./later-files").then(({ laterFiles }) => laterFiles));

// Whether a first-screen namespace is read whole, with its files of the later
// list; once an area page has loaded its texts, every later read (a change of
// language among them) is.
let wholeNamespaces = false;

async function filesOf(namespace: string): Promise<DictionaryFiles> {
  if (!(FIRST_SCREEN_NAMESPACES as readonly string[]).includes(namespace)) return loadLaterFiles();
  return wholeNamespaces ? { ...firstScreenFiles, ...(await loadLaterFiles()) } : firstScreenFiles;
}

/** The dictionary files the page's start lists (for the check that they are the first screen's). */
export function firstScreenFilePaths(): string[] {
  return Object.keys(firstScreenFiles);
}

function namespaceFiles(files: DictionaryFiles, language: string, namespace: string): string[] {
  const pattern = new RegExp(`^\\./${language}/${namespace}(?:\\.[\\w-]+)?\\.json$`);
  return Object.keys(files).filter((path) => pattern.test(path));
}

async function loadFiles(files: DictionaryFiles, paths: string[] = Object.keys(files)): Promise<Record<string, Tree>> {
  const trees = await Promise.all(paths.map((path) => files[path]!()));
  return Object.fromEntries(paths.map((path, i) => [path, trees[i]!]));
}

/** Every dictionary of every language, merged (for checks over all texts). */
export async function loadDictionaries(): Promise<Dictionaries> {
  const [first, later] = await Promise.all([loadFiles(firstScreenFiles), loadLaterFiles().then((files) => loadFiles(files))]);
  return mergeDictionaries({ ...first, ...later });
}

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

/**
 * A namespace's texts in a language as the page reads them now; with no file
 * there it is empty, not a failure. A read that began before the namespaces
 * were to be read whole is read again whole: the dictionaries' reload waits
 * on a read on its way rather than starting its own, so that read must not
 * end with the first screen's part alone.
 */
export async function readNamespace(language: string, namespace: string): Promise<Tree> {
  for (;;) {
    const whole = wholeNamespaces;
    const files = await filesOf(namespace);
    const found = await loadFiles(files, namespaceFiles(files, language, namespace));
    if (whole === wholeNamespaces) return mergeDictionaries(found)[language as Language]?.[namespace as Namespace] ?? {};
  }
}

const dictionaryFiles: BackendModule = {
  type: "backend",
  init() {},
  read(language, namespace, done) {
    readNamespace(language, namespace).then(
      (tree) => done(null, tree),
      (error: unknown) => done(error instanceof Error ? error : new Error(String(error)), false),
    );
  },
};

export const i18n = i18next.createInstance();

const stored = persistedState(safeLocalStorage(), "pos_locale")?.locale;

/** Settles once the first screen's texts are in; the page renders after it. */
export const dictionariesReady: Promise<unknown> = i18n
  .use(dictionaryFiles)
  .use(initReactI18next)
  .init({
    lng: isLanguage(stored) ? stored : DEFAULT_LANGUAGE,
    fallbackLng: DEFAULT_LANGUAGE,
    ns: [...FIRST_SCREEN_NAMESPACES],
    defaultNS: "pos",
    // React escapes what it renders; dictionary texts are never HTML.
    interpolation: { escapeValue: false },
    returnNull: false,
  });

// The one reading of the first screen's namespaces whole. Every area route
// waits for it, not only the first to ask: a redirect or a preload calls a
// second route's loader while the first one's reading is on its way, and a
// page drawn before it ends keeps the fallback language's texts, since
// texts that arrive later draw nothing again.
let wholeReading: Promise<unknown> | null = null;

/**
 * The texts of the pages after sign-in: the "pos" namespace, and the first
 * screen's namespaces read again whole, so their features' files join them.
 */
export async function loadAreaTexts(): Promise<void> {
  if (!wholeReading) {
    wholeNamespaces = true;
    wholeReading = dictionariesReady.then(() => i18n.reloadResources(undefined, [...FIRST_SCREEN_NAMESPACES]));
  }
  await wholeReading;
  await i18n.loadNamespaces("pos");
}
