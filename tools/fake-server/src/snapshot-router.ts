// The sale snapshot a till keeps for selling while the server is out of
// reach: units, packs, option groups, tax classes and rules, categories and
// the business's selling switches, all drawn from the demo catalogue. The
// fingerprint changes only with the catalogue's size or the business.
import { createHash } from "node:crypto";
import { z } from "zod";
import type { SaleSnapshot } from "../../../contract/server.js";
import { catalogueBuiltAt, demoScaleLabelFormats } from "./catalogue.js";
import { cents, modifierGroupsOf, sells } from "./catalogue-view.js";
import { signedIn } from "./procedure.js";
import { taxClassOf, taxRuleset } from "./sale-vat.js";
import { settingsOf, type TillCall } from "./till-context.js";

function snapshotOf(ctx: TillCall): SaleSnapshot {
  const settings = settingsOf(ctx);
  const size = ctx.store.till.catalogueSize;
  const catalogue = ctx.store.till.catalogue();
  const products = catalogue.products.filter((p) => sells(settings, p));
  const builtAt = catalogueBuiltAt(size);
  const fingerprint = createHash("sha256").update(`${ctx.session.businessId}:${size}:${builtAt}`).digest("base64url").slice(0, 22);
  const used = new Set(products.map((p) => p.categoryKey));
  return {
    businessId: ctx.session.businessId,
    version: 3,
    takenAt: builtAt,
    fingerprint,
    sellingUnits: products.flatMap((p) =>
      p.variants.map((v) => ({ variantId: v.id, abbreviation: p.uom, decimalPrecision: p.uomDecimals })),
    ),
    packs: products.flatMap((p) =>
      p.packs.map((k) => ({
        packConfigId: k.packConfigId,
        variantId: k.variantId,
        name: k.name.en,
        unitsPerPack: k.unitsPerPack,
        sellPriceUsd: cents(k.priceCents),
        barcode: k.barcode,
      })),
    ),
    modifierGroups: products.flatMap((p) =>
      modifierGroupsOf(p).map((g, i) => ({ ...g, productId: p.id, name: g.groupName, sortOrder: i + 1 })),
    ),
    pricing: { entries: [] },
    taxClasses: Object.fromEntries(products.flatMap((p) => p.variants.map((v) => [v.id, taxClassOf(p)]))),
    taxRuleset: taxRuleset(builtAt),
    categories: catalogue.categories
      .filter((c) => used.has(c.key))
      .map((c) => ({ name: c.en, nameAr: c.ar, nameFr: c.fr, sortOrder: c.sortOrder })),
    exchangeRateUsdToLbp: settings.exchangeRateUsdToLbp,
    priceCurrency: "USD",
    expiredStock: settings.expiredStock,
    kitchenSendBeforePayment: false,
    kitchenLanguage: null,
    scaleLabels: demoScaleLabelFormats.map((f) => ({ ...f, prefixes: [...f.prefixes] })),
    drawerPolicy: settings.drawerPolicy,
  };
}

export const offlineRouter = {
  snapshot: signedIn.input(z.object({ ifNoneMatch: z.string().max(200).optional() }).optional()).query(({ ctx, input }) => {
    const snapshot = snapshotOf(ctx);
    return input?.ifNoneMatch === snapshot.fingerprint ? { notModified: true as const } : snapshot;
  }),
};
