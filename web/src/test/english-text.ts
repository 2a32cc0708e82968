// The page's English of the till's texts (the "pos" namespace's till-core
// file), for tests that expect a sentence as the cashier reads it.
import english from "../platform/i18n/en/pos.till-core.json";
import { sentenceIn, type TextParams } from "../../../contract/rules/errors";

export function englishText(key: string, params: TextParams = {}): string {
  return sentenceIn(english, key, params);
}
