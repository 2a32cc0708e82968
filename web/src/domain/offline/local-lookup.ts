// The answer to a scanned or typed code while the till answers on its own:
// a GS1 scan by its candidate codes, then the code as a variant's code, a
// pack's barcode, or (on scan paths) an in-store scale label, from the
// cached catalogue and sale snapshot of the call's sale context.
import type { LookupResult } from "../../../../contract/server";
import { gs1Candidates, gs1Standing, parseGs1 } from "../../../../contract/rules/gs1";
import { localDay, priceLineUsd, utcDay } from "../till-core/pricing";
import { refuse } from "../till-core/sentences";
import {
  DEFAULT_SCALE_LABEL_FORMAT,
  LIRA_SHOP_PRICE_LABEL,
  readScaleLabel,
  weightFromPrice,
  type ScaleLabelFormat,
} from "../till-core/scale-labels";
import { numberToDecimal } from "../../../../contract/rules/decimal";
import { optionsOf, packOf, pricingBookOf, sellingUnitOf, shelfPriceUsd, variantOf, type SnapshotPack } from "./basket/snapshot-facts";
import type { SaleContext } from "./sale-context";

export interface LocalLookupInput {
  sku: string;
  customerId?: string | null;
  scaleLabels?: boolean;
}

function answerFor(
  context: SaleContext,
  variantId: string,
  input: LocalLookupInput,
  options: { pack?: SnapshotPack | null; quantity?: number; now: number },
): LookupResult | null {
  const found = variantOf(context, variantId);
  if (!found) return null;
  const { product, variant } = found;
  const pack = options.pack ?? null;
  const quantity = options.quantity ?? 1;
  const price = priceLineUsd(pricingBookOf(context.snapshot), pack, quantity, [], {
    variantId,
    productId: String(product.id),
    quantity,
    asOf: utcDay(options.now),
    fallbackUsd: shelfPriceUsd(found),
    customerId: input.customerId ?? null,
  });
  const unit =
    sellingUnitOf(context.snapshot, variantId)?.abbreviation ??
    (typeof product.uomAbbreviation === "string" ? product.uomAbbreviation : null);
  return {
    variantId,
    sku: typeof variant.sku === "string" ? variant.sku : null,
    attributes: (variant.attributes as Record<string, string> | undefined) ?? {},
    priceUsd: numberToDecimal(price, "unitPrice"),
    productId: String(product.id),
    productName: String(product.name ?? ""),
    productStatus: "active",
    productType: product.productType === "weighted" ? "weighted" : product.productType === "simple" ? "simple" : null,
    uomAbbreviation: pack ? pack.name : unit,
    packConfigId: pack?.packConfigId ?? null,
    packName: pack?.name ?? null,
    packUnitsPerPack: pack?.unitsPerPack ?? null,
    bundleId: null,
    bundleName: null,
    hasModifiers: product.hasModifiers === true || optionsOf(context.snapshot, String(product.id)).size > 0,
    scaleLabel: null,
    gs1: null,
  };
}

/** A variant's code or a pack's barcode. */
function plainMatch(context: SaleContext, code: string, input: LocalLookupInput, now: number): LookupResult | null {
  const ref = context.index.byCode[code];
  if (ref) return answerFor(context, ref.variantId, input, { now });
  const pack = context.index.packByBarcode[code];
  if (!pack || typeof pack.packConfigId !== "string") return null;
  return answerFor(context, pack.variantId, input, { pack: packOf(context.snapshot, pack.variantId, pack.packConfigId), now });
}

function scaleFormats(context: SaleContext): ScaleLabelFormat[] {
  const formats = context.snapshot.scaleLabels;
  return Array.isArray(formats) && formats.length > 0 ? (formats as ScaleLabelFormat[]) : [DEFAULT_SCALE_LABEL_FORMAT];
}

function scaleLabelMatch(context: SaleContext, code: string, input: LocalLookupInput, now: number): LookupResult | null {
  const label = readScaleLabel(code, scaleFormats(context));
  if (!label) return null;
  if (label.kind === "price" && context.snapshot.priceCurrency === "LBP")
    refuse(LIRA_SHOP_PRICE_LABEL, { option: { key: "scan.scaleLabel.weightOption" } });
  const ref = context.index.weighedByItemCode[label.itemCode];
  if (!ref) return null;
  if (label.kind === "weight") {
    const answer = answerFor(context, ref.variantId, input, { quantity: Number(label.value), now });
    if (!answer || (answer.uomAbbreviation ?? "").toLowerCase() !== "kg") return null;
    return { ...answer, scaleLabel: { kind: "weight", value: label.value, quantity: label.value } };
  }
  const answer = answerFor(context, ref.variantId, input, { now });
  const quantity = answer && weightFromPrice(label.value, answer.priceUsd);
  return answer && quantity ? { ...answer, scaleLabel: { kind: "price", value: label.value, quantity } } : null;
}

/** The till's own answer to `pos.lookupBarcode`; null when nothing matches. */
export function localLookup(context: SaleContext, input: LocalLookupInput, now = Date.now()): LookupResult | null {
  const code = input.sku.trim();
  if (code === "") return null;
  const gs1 = parseGs1(code, new Date(now).getFullYear());
  if (gs1) {
    for (const candidate of gs1Candidates(gs1, code)) {
      const hit = plainMatch(context, candidate, input, now);
      if (!hit) continue;
      const standing = gs1Standing(gs1.expiry, localDay(now), String(context.snapshot.expiredStock ?? ""));
      return { ...hit, gs1: { gtin: gs1.gtin, expiry: gs1.expiry, lot: gs1.lot, serial: gs1.serial, ...standing } };
    }
    return null;
  }
  return plainMatch(context, code, input, now) ?? (input.scaleLabels ? scaleLabelMatch(context, code, input, now) : null);
}
