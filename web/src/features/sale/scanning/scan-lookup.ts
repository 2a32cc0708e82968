// The one lookup of a scanned or typed code, for the sale screen's field and
// for the till when it adds a scan itself: the code's shape checked, the
// till's own catalogue asked first, and each failure worded once.
import type { LookupResult } from "../../../../../contract/server";
import { toServerCallError } from "../../../domain/lib/call-error";
import type { PageObjects } from "../../../platform/session/page-objects";
import { codeShape } from "../../../domain/till-core";
import { TillRuleError } from "../../../../../contract/rules/errors";
import { LIRA_SHOP_PRICE_LABEL } from "../../../domain/till-core/scale-labels";
import { tillSentence } from "../../../domain/till-core/sentences";
import { outcomeOfLookup, type CodeOutcome } from "./lookup-outcome";

type Translate = (key: string, params?: Record<string, string>) => string;

// A code the till's own catalogue knows is answered there at once; only
// the others wait for the server.
const LOCAL_FIRST = { context: { localFirst: true } };

/** The refusal of a price label in a lira shop, as the server and the till's own lookup word it. */
const LIRA_SHOP_SENTENCE = tillSentence(LIRA_SHOP_PRICE_LABEL, { option: { key: "scan.scaleLabel.weightOption" } });

/** Whether a failed lookup is the lira shop's refusal of a price label, from the server or the till's own lookup. */
function isLiraShopRefusal(error: unknown): boolean {
  if (error instanceof TillRuleError) return error.key === LIRA_SHOP_PRICE_LABEL;
  const failure = toServerCallError(error);
  return failure.message.trim() === LIRA_SHOP_SENTENCE || failure.data?.domainCode === "cart.priceLabelInLiraShop";
}

/** The cashier's sentence for a lookup that failed: the lira shop's refusal, no answer, or not found. */
export function lookupFailureText(error: unknown, code: string, t: Translate): string {
  if (isLiraShopRefusal(error)) return t(LIRA_SHOP_PRICE_LABEL, { option: t("scan.scaleLabel.weightOption") });
  // A failure without an error code never had the server's answer.
  if (!toServerCallError(error).data?.code) return t("nav:connection.unreachable");
  return t("sale.scan.notFound", { sku: code });
}

export type ScanLookup =
  /** Nothing but spaces: nothing to say. */
  | { kind: "empty" }
  /** A code that cannot be one (`unreadable`), or a lookup that had no answer to use (`failed`). */
  | { kind: "refused"; cause: "unreadable" | "failed"; text: string }
  | { kind: "answered"; code: string; outcome: CodeOutcome };

/** Looks a code up with its scale labels read; `t` must reach the "pos" and "nav" texts. */
export async function lookUpCode(server: PageObjects["server"], text: string, optionsAsked: boolean, t: Translate): Promise<ScanLookup> {
  const shape = codeShape(text);
  if (shape.kind === "empty") return { kind: "empty" };
  if (shape.kind !== "code")
    return { kind: "refused", cause: "unreadable", text: t(shape.kind === "tooLong" ? "sale.scan.tooLong" : "sale.scan.unreadable") };
  let result: LookupResult | null;
  try {
    result = await server.pos.lookupBarcode.query({ sku: shape.code, scaleLabels: true }, LOCAL_FIRST);
  } catch (error) {
    return { kind: "refused", cause: "failed", text: lookupFailureText(error, shape.code, t) };
  }
  return { kind: "answered", code: shape.code, outcome: outcomeOfLookup(result, optionsAsked) };
}
