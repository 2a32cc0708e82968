// The refusals of the till's rules. Each carries the dictionary key of its
// sentence and the values put into it, so a screen can show it in the
// cashier's language; its message is the English sentence, for logs and for
// callers that only pass the text on. The rules' sentences are their own
// (sentences.ts); a caller with rules of its own hands in its sentences.
import { RULE_SENTENCES } from "./sentences.js";

/** A value put into a sentence: plain text or number, or another text of the dictionary. */
export type TextValue = string | number | { key: string };
export type TextParams = Record<string, TextValue>;

/** Translates a key of the "pos" namespace; i18next's `t` fits. */
export type Translate = (key: string, params?: Record<string, string | number>) => string;

/** English sentences by dotted key, nested as a dictionary file is. */
export type Sentences = { readonly [key: string]: string | Sentences };

/** The dotted key of each sentence of a table. */
export type SentenceKey<T, Prefix extends string = ""> = {
  [K in keyof T & string]: T[K] extends string ? `${Prefix}${K}` : SentenceKey<T[K], `${Prefix}${K}.`>;
}[keyof T & string];

/** The key of a sentence of the rules' own. */
export type RuleSentenceKey = SentenceKey<typeof RULE_SENTENCES>;

function lookUp(sentences: Sentences, key: string): string | undefined {
  let node: string | Sentences | undefined = sentences;
  for (const part of key.split(".")) {
    if (typeof node !== "object") return undefined;
    node = node[part];
  }
  return typeof node === "string" ? node : undefined;
}

/** The sentence of `key` among `sentences`, with its placeholders filled; the key itself when there is none. */
export function sentenceIn(sentences: Sentences, key: string, params: TextParams = {}): string {
  return fillText(lookUp(sentences, key) ?? key, params, (ref) => sentenceIn(sentences, ref));
}

function fillText(text: string, params: TextParams, inner: (key: string) => string): string {
  return text.replace(/\{\{(\w+)\}\}/g, (whole, name: string) => {
    const value = params[name];
    if (value === undefined) return whole;
    return typeof value === "object" ? inner(value.key) : String(value);
  });
}

/** The values of a sentence with the dictionary texts among them translated. */
export function translatedParams(params: TextParams, t: Translate): Record<string, string | number> {
  const out: Record<string, string | number> = {};
  for (const [name, value] of Object.entries(params)) out[name] = typeof value === "object" ? t(value.key) : value;
  return out;
}

export class TillRuleError extends Error {
  /** A machine-readable class of refusal where a caller needs one ("VALIDATION_ERROR"). */
  readonly code: string | null;
  constructor(
    readonly key: string,
    readonly params: TextParams = {},
    code: string | null = null,
    /** Where the English of `key` is: the rules' own sentences unless the caller's rules are its own. */
    sentences: Sentences = RULE_SENTENCES,
  ) {
    super(sentenceIn(sentences, key, params));
    this.name = "TillRuleError";
    this.code = code;
  }

  /** The sentence in the language of `t`. */
  translated(t: Translate): string {
    return t(this.key, translatedParams(this.params, t));
  }
}

export function refuse(key: RuleSentenceKey, params: TextParams = {}, code: string | null = null): never {
  throw new TillRuleError(key, params, code);
}
