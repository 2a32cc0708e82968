// The refusals of the till's rules. Each carries the dictionary key of its
// sentence and the values put into it, so a screen can show it in the
// cashier's language; its message is the English sentence, for logs and for
// callers that only pass the text on.
import english from "../../web/src/platform/i18n/en/pos.till-core.json" with { type: "json" };

/** A value put into a sentence: plain text or number, or another text of the dictionary. */
export type TextValue = string | number | { key: string };
export type TextParams = Record<string, TextValue>;

/** Translates a key of the "pos" namespace; i18next's `t` fits. */
export type Translate = (key: string, params?: Record<string, string | number>) => string;

type Tree = { [key: string]: string | Tree };

function lookUp(key: string): string | undefined {
  let node: string | Tree | undefined = english as Tree;
  for (const part of key.split(".")) {
    if (typeof node !== "object") return undefined;
    node = node[part];
  }
  return typeof node === "string" ? node : undefined;
}

/** A text of this module in English, with its placeholders filled. */
export function englishText(key: string, params: TextParams = {}): string {
  return fillText(lookUp(key) ?? key, params, (ref) => englishText(ref));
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
  ) {
    super(englishText(key, params));
    this.name = "TillRuleError";
    this.code = code;
  }

  /** The sentence in the language of `t`. */
  translated(t: Translate): string {
    return t(this.key, translatedParams(this.params, t));
  }
}

export function refuse(key: string, params: TextParams = {}, code: string | null = null): never {
  throw new TillRuleError(key, params, code);
}
