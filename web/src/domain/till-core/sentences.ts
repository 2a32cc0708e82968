// The English sentences of the refusals that the till's own rules here raise
// (the rules it shares with the server have theirs in contract/rules), by the
// key a screen translates them with. The page's dictionary carries each key
// in every language, its English the same as here.
import { sentenceIn, TillRuleError, type SentenceKey, type TextParams } from "../../../../contract/rules/errors";

export const TILL_SENTENCES = {
  pricing: {
    error: {
      feeNotNumber: "Delivery fee is not a number (received {{value}})",
      thresholdNotNumber: "Free-delivery threshold is not a number (received {{value}})",
      liraFee: "A lira delivery fee is a whole number of lira (received {{value}})",
    },
  },
  scan: {
    scaleLabel: {
      liraShop:
        'This shop prices in lira, and a scale label prints its price in dollars, so price labels are not read. Set the scales to print the weight, and choose "{{option}}" in Settings > Scale labels.',
      weightOption: "The weight",
    },
  },
} as const;

export type TillSentenceKey = SentenceKey<typeof TILL_SENTENCES>;

/** A sentence of these rules in English, with its values put in. */
export function tillSentence(key: TillSentenceKey, params: TextParams = {}): string {
  return sentenceIn(TILL_SENTENCES, key, params);
}

export function refuse(key: TillSentenceKey, params: TextParams = {}): never {
  throw new TillRuleError(key, params, null, TILL_SENTENCES);
}
