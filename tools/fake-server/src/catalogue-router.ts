// The catalogue's procedures: listing and search, categories, pins, a
// product's details, options and composition, the deals on sale, the changes since a
// watermark, the cost of a variant's stock, and the lookup of a scanned code.
import { z } from "zod";
import type { CatalogueChanges, CatalogueCategory } from "../../../contract/server.js";
import { catalogueBuiltAt } from "./catalogue.js";
import { compositionOf } from "./compositions.js";
import {
  dealRecord,
  listCatalogue,
  lookupCode,
  modifierGroupsOf,
  pageLimit,
  productDetails,
  productRecord,
  sells,
} from "./catalogue-view.js";
import { fail, requirePermission, signedIn } from "./procedure.js";
import { variantCostOf } from "./stock-costs.js";
import { settingsOf, type TillCall } from "./till-context.js";

/** The most changed products one answer carries; more is `truncated`, and the till crawls again. */
export const changesLimit = 500;

const listInput = z.object({
  paging: z.literal("keyset").optional(),
  limit: z.number().int().min(1).max(pageLimit.max).optional(),
  cursor: z.string().max(200).nullish(),
  page: z.number().int().min(1).optional(),
  ids: z.array(z.string()).max(pageLimit.max).optional(),
  search: z.string().max(200).optional(),
  category: z.string().max(200).nullish(),
  includeStock: z.boolean().optional(),
  onlyInStock: z.boolean().optional(),
  status: z.enum(["active", "archived"]).optional(),
  registerId: z.string().optional(),
  classifications: z.array(z.enum(["sellable", "finished_good"])).optional(),
});

function sold(ctx: TillCall) {
  const catalogue = ctx.store.till.catalogue();
  const settings = settingsOf(ctx);
  return { catalogue, settings, products: catalogue.products.filter((p) => sells(settings, p)) };
}

function productFor(ctx: TillCall, idOrSlug: string) {
  const { catalogue, settings } = sold(ctx);
  const product = catalogue.byId.get(idOrSlug) ?? catalogue.products.find((p) => p.slug === idOrSlug);
  if (!product || !sells(settings, product)) fail("NOT_FOUND", "That product does not exist.");
  return product;
}

export const catalogRouter = {
  list: signedIn.input(listInput).query(({ ctx, input }) => {
    const { catalogue, settings } = sold(ctx);
    const page = listCatalogue(catalogue, settings, input, ctx.baseUrl);
    if (page === "bad-cursor") fail("BAD_REQUEST", "That page cursor is not one this server gave out. Start the list again.");
    return page;
  }),
  categories: signedIn.query(({ ctx }) => {
    const { catalogue, products } = sold(ctx);
    const used = new Set(products.map((p) => p.categoryKey));
    return catalogue.categories.filter((c) => used.has(c.key)).map((c) => c.en);
  }),
  categoryList: signedIn.query(({ ctx }): CatalogueCategory[] => {
    const { catalogue, products } = sold(ctx);
    const used = new Set(products.map((p) => p.categoryKey));
    return catalogue.categories
      .filter((c) => used.has(c.key))
      .map((c) => ({ name: c.en, nameAr: c.ar, nameFr: c.fr, icon: c.icon, color: c.color }));
  }),
  pinnedIds: signedIn.query(({ ctx }) => [...(ctx.store.till.pinned.get(ctx.session.businessId) ?? [])]),
  setPinned: signedIn.input(z.object({ productId: z.string(), pinned: z.boolean() })).mutation(({ ctx, input }) => {
    requirePermission(ctx, "admin.catalog.update");
    const product = productFor(ctx, input.productId);
    const pins = (ctx.store.till.pinned.get(ctx.session.businessId) ?? []).filter((id) => id !== product.id);
    if (input.pinned) pins.push(product.id);
    ctx.store.till.pinned.set(ctx.session.businessId, pins);
    return { success: true as const };
  }),
  get: signedIn
    .input(z.object({ idOrSlug: z.string(), registerId: z.string().optional() }))
    .query(({ ctx, input }) => productDetails(productFor(ctx, input.idOrSlug), ctx.baseUrl)),
  changesSince: signedIn
    .input(z.object({ since: z.string(), registerId: z.string().optional(), watermarkOnly: z.boolean().optional() }))
    .query(({ ctx, input }): CatalogueChanges => {
      const since = Date.parse(input.since);
      if (Number.isNaN(since)) fail("BAD_REQUEST", "`since` must be an ISO date and time.");
      const serverTime = new Date().toISOString();
      // The demo catalogue changes only when it is built (at start, or grown by the knob).
      const changed = input.watermarkOnly || since >= catalogueBuiltAt(ctx.store.till.catalogueSize) ? [] : sold(ctx).products;
      return {
        items: changed.slice(0, changesLimit).map((p) => productRecord(p, ctx.baseUrl)),
        removedIds: [],
        serverTime,
        truncated: changed.length > changesLimit,
      };
    }),
  variantCost: signedIn.input(z.object({ variantId: z.string().max(100) })).query(({ ctx, input }) => {
    requirePermission(ctx, "admin.catalog.cost.view");
    const { catalogue, settings } = sold(ctx);
    const found = catalogue.byVariantId.get(input.variantId);
    if (!found || !sells(settings, found.product)) fail("NOT_FOUND", "That product does not exist.");
    return variantCostOf(found.product, found.variant);
  }),
  bundles: {
    sellable: signedIn.query(({ ctx }) => {
      const { catalogue, settings } = sold(ctx);
      return settings.departments === null ? catalogue.deals.map((d) => dealRecord(d, catalogue, ctx.baseUrl)) : [];
    }),
  },
};

export const modifiersRouter = {
  getProductModifiers: signedIn
    .input(z.object({ productId: z.string() }))
    .query(({ ctx, input }) => modifierGroupsOf(productFor(ctx, input.productId))),
};

export const bomRouter = {
  getProductComposition: signedIn
    .input(z.object({ productId: z.string() }))
    .query(({ ctx, input }) => compositionOf(productFor(ctx, input.productId))),
};

export const lookupBarcode = signedIn
  .input(z.object({ sku: z.string().max(500), scaleLabels: z.boolean().optional() }))
  .query(({ ctx, input }) => {
    const { catalogue, settings } = sold(ctx);
    // A code linked at the till scans as the variant it was linked to.
    const linked = ctx.store.till.linkedCodes.get(`${ctx.session.businessId}:${input.sku.trim()}`);
    const variant = linked ? catalogue.byVariantId.get(linked)?.variant : undefined;
    return lookupCode(catalogue, settings, variant?.sku ?? input.sku, input.scaleLabels ?? false);
  });
