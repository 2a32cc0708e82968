import { describe, expect, it } from "vitest";
import { i18n } from "../i18n";
import arabic from "../i18n/ar/pos.offline.json";
import french from "../i18n/fr/pos.offline.json";
import { OfflineRefusal } from "../../domain/offline/refusal-code";
import { OFFLINE_REFUSALS, readRefusal, refusalSentence, refusalText, translateRefusal, type RefusalKey } from "./till-refusals";
import * as basketSentences from "../../domain/offline/basket/sentences";
import * as sellingSentences from "../../domain/offline/selling/sentences";

const keys = Object.keys(OFFLINE_REFUSALS) as RefusalKey[];
const placeholders = (text: string) => [...text.matchAll(/\{\{(\w+)\}\}/g)].map((m) => m[1]).sort();

describe("the till's refusal sentences", () => {
  it("reads every sentence back to its own key", () => {
    for (const key of keys) expect(readRefusal(refusalText(key))?.key).toBe(key);
  });

  it("has every sentence in French and Arabic with the same values put in", () => {
    for (const key of keys) {
      for (const translated of [french.offlineRefusal[key], arabic.offlineRefusal[key]]) {
        expect(translated, key).toBeTruthy();
        expect(placeholders(translated), key).toEqual(placeholders(OFFLINE_REFUSALS[key]));
      }
    }
  });

  // A sentence that carries values is made with sample ones.
  type Sentences = Record<string, string | ((...values: never[]) => string)>;
  const made = (sentence: Sentences[string]) =>
    typeof sentence === "string" ? sentence : (sentence as (...values: unknown[]) => string)("Lait (1 L)", "2026-12-01");

  it.each<[string, Sentences]>([
    ["the offline sale, the drawer and the kitchen", sellingSentences],
    ["the local basket, parking and held copies", basketSentences],
  ])("knows every sentence %s raise", (_, sentences) => {
    for (const [name, sentence] of Object.entries(sentences)) {
      const text = made(sentence);
      expect(readRefusal(text), name).not.toBeNull();
    }
  });

  it.each([
    [
      new OfflineRefusal("serverLinesMax", { max: "500", count: "501" }),
      "The server takes at most 500 lines in one sale, and this order has 501. Split it into two sales.",
    ],
    [
      new OfflineRefusal("serverQuantity", { product: "Item b", max: "100,000" }),
      "The quantity of Item b must be above 0 and at most 100,000. Correct it, then take the payment.",
    ],
    [new OfflineRefusal("serverSaleTooLarge"), "This sale is too large for the server to take in one go. Split it into two sales."],
    [new Error("Card declined"), "Card declined"],
  ])("writes out a refusal raised by its code with its values, and leaves any other error's words (%#)", (error, sentence) => {
    expect(refusalSentence(error)).toBe(sentence);
    expect(readRefusal(refusalSentence(error))?.params ?? {}).toEqual(error instanceof OfflineRefusal ? error.values : {});
  });

  it("reads back the values of a sentence that carries them, whatever they hold", () => {
    const sentence = "Lait (1 L) [bio]: every pack in stock is past its expiry date (2026-12-01). This shop does not sell expired stock.";
    expect(readRefusal(sentence)).toEqual({ key: "offlineExpiredStock", params: { product: "Lait (1 L) [bio]", date: "2026-12-01" } });
    expect(refusalText("offlineParkedLimit")).toBe("This till already has 10 parked orders. Open or discard one before parking another.");
  });

  it.each([
    ["fr", "Cette caisse a déjà 10 commandes en attente."],
    ["ar", "لدى هذا الصندوق \u206810\u2069 طلبات معلّقة بالفعل."],
  ])("puts a refusal into %s with its values", (language, start) => {
    const text = translateRefusal(refusalText("offlineParkedLimit"), i18n.getFixedT(language, "pos"));
    expect(text.startsWith(start)).toBe(true);
  });

  it("leaves a sentence that is no refusal, or one whose dictionary is not loaded, as it came", () => {
    const t = i18n.getFixedT("fr", "pos");
    expect(translateRefusal("Card declined", t)).toBe("Card declined");
    expect(translateRefusal(refusalText("partySize"), (key) => key)).toBe(refusalText("partySize"));
  });
});
