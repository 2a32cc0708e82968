// The sentences with which the till refuses what it cannot do while the
// server is out of reach. The modules that answer calls on the till raise
// errors with the English sentence, or with a refusal's code and values
// (`OfflineRefusal`), which `refusalSentence` writes out in English; the
// offline link turns each into the cashier's language (`translateRefusal`)
// and into the error the screens see (`TillRefusalError`). Sentences that
// carry a value (the parked-order limit, a product name) are read back from
// the English text.
import english from "../i18n/en/pos.offline.json";
import { ServerCallError } from "../../domain/lib/call-error";
import { OfflineRefusal, type RefusalCode } from "../../domain/offline/refusal-code";

export type RefusalKey = keyof (typeof english)["offlineRefusal"];

/** Every refusal's English sentence by its key under "offlineRefusal." in the "pos" namespace. */
export const OFFLINE_REFUSALS: Readonly<Record<RefusalKey, string>> = english.offlineRefusal;

/** How many orders a till keeps parked; the parked-limit sentence names it. */
export const PARKED_ORDER_LIMIT = 10;

/** Translates a key of the "pos" namespace; i18next's `t` fits. */
export type Translate = (key: string, params?: Record<string, string | number>) => string;

type Params = Record<string, string | number>;

const PLACEHOLDER = /\{\{(\w+)\}\}/g;

/** A refusal's English sentence with its values put in. */
export function refusalText(key: RefusalKey, params: Readonly<Params> = {}): string {
  const values: Params = key === "offlineParkedLimit" ? { max: PARKED_ORDER_LIMIT, ...params } : params;
  return OFFLINE_REFUSALS[key].replace(PLACEHOLDER, (whole, name: string) => (values[name] === undefined ? whole : String(values[name])));
}

// Every code the rules raise names a sentence of the dictionary.
const codeSentences: Readonly<Record<RefusalCode, string>> = OFFLINE_REFUSALS;

/** The English sentence of an error of the till's own work: a refusal by code written out, any other error's message. */
export function refusalSentence(error: unknown): string {
  if (error instanceof OfflineRefusal && error.code in codeSentences) return refusalText(error.code, error.values);
  return error instanceof Error ? error.message : String(error);
}

function escapeForPattern(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

interface Reader {
  key: RefusalKey;
  names: string[];
  pattern: RegExp;
}

// One pattern per sentence, its placeholders read back as lazy groups.
const readers: Reader[] = (Object.entries(OFFLINE_REFUSALS) as [RefusalKey, string][]).map(([key, sentence]) => {
  const names = [...sentence.matchAll(PLACEHOLDER)].map((match) => match[1]!);
  const source = sentence
    .split(PLACEHOLDER)
    .map((part, i) => (i % 2 === 0 ? escapeForPattern(part) : "(.+?)"))
    .join("");
  return { key, names, pattern: new RegExp(`^${source}$`, "s") };
});

/** The key and values of an English refusal sentence, or null when it is none of them. */
export function readRefusal(sentence: string): { key: RefusalKey; params: Record<string, string> } | null {
  for (const { key, names, pattern } of readers) {
    const match = pattern.exec(sentence);
    if (match) return { key, params: Object.fromEntries(names.map((name, i) => [name, match[i + 1]!])) };
  }
  return null;
}

/** The refusal in the language of `t`; a sentence that is no refusal stays as it is. */
export function translateRefusal(sentence: string, t: Translate): string {
  const known = readRefusal(sentence);
  if (!known) return sentence;
  const translated = t(`offlineRefusal.${known.key}`, known.params);
  // A dictionary not loaded yet answers the key itself.
  return translated === `offlineRefusal.${known.key}` ? sentence : translated;
}

/**
 * A refusal made on the till: a server-call error made locally, whose
 * message is in the cashier's language and which remembers the English
 * sentence it was made from (for the client-error report).
 */
export class TillRefusalError extends ServerCallError {
  readonly sentence: string;

  constructor(sentence: string, message: string, options: { neverSent?: boolean; cause?: unknown } = {}) {
    super(message, { local: true, neverSent: options.neverSent ?? false, cause: options.cause });
    this.name = "TillRefusalError";
    this.sentence = sentence;
  }
}

/** The till refusal an error is, or carries among its first four causes. */
export function tillRefusalOf(error: unknown): TillRefusalError | null {
  for (let at = error, depth = 0; at instanceof Error && depth < 5; at = at.cause, depth++) {
    if (at instanceof TillRefusalError) return at;
  }
  return null;
}
