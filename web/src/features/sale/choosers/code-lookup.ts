// A code typed or scanned into a chooser that is made of single items (a
// deal's slots, the flavours of a split item): looked up on the server and
// read as one item, or as the reason it cannot be one.
import type { TFunction } from "i18next";
import type { LookupResult } from "../../../../../contract/server";
import type { PageObjects } from "../../../platform/session/page-objects";

export type SingleItem =
  | { kind: "item"; variantId: string; name: string; attributes: Record<string, string>; weighted: boolean }
  | { kind: "failed" }
  | { kind: "notFound" }
  | { kind: "blocked"; name: string; expiry: string }
  | { kind: "notSingle"; name: string };

/** A lookup's answer as a single item: a blocked pack is refused as blocked, any other pack or deal as not single. */
export function singleItemOf(result: LookupResult | null): SingleItem {
  if (!result) return { kind: "notFound" };
  if (result.gs1?.blocked) return { kind: "blocked", name: result.productName, expiry: result.gs1.expiry ?? "" };
  if (result.packConfigId || result.bundleId || !result.variantId) return { kind: "notSingle", name: result.productName };
  return {
    kind: "item",
    variantId: result.variantId,
    name: result.productName,
    attributes: result.attributes ?? {},
    weighted: result.productType === "weighted",
  };
}

export async function lookupSingleItem(server: PageObjects["server"], code: string): Promise<SingleItem> {
  try {
    return singleItemOf(await server.pos.lookupBarcode.query({ sku: code }));
  } catch {
    return { kind: "failed" };
  }
}

/** The warning for a code that gave no single item; null for one that did. */
export function singleItemWarning(t: TFunction<"pos">, found: SingleItem, code: string): string | null {
  switch (found.kind) {
    case "failed":
      return t("sale.deal.lookupFailed");
    case "notFound":
      return t("sale.scan.notFound", { sku: code });
    case "blocked":
      return t("sale.scan.blocked", { name: found.name, date: found.expiry });
    case "notSingle":
      return t("sale.deal.notSingle", { name: found.name });
    case "item":
      return null;
  }
}
