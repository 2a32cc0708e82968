// Codes nobody knows: the till records them for the back office's list,
// asks whether a cashier may add a product from a scan, and links a code to
// a product the shop already sells, after which the code scans as that
// product. The stand-in adds no products from the till: its catalogue is a
// fixed demo, so quick add answers that it is switched off. The shared
// catalogue knows a few codes that are not in the demo, so that the till's
// suggestion for an unknown code can be seen; it could not check one of them.
import { z } from "zod";
import type { QuickAddStanding, SharedCatalogueSuggestions, SharedCodeSuggestion } from "../../../contract/server.js";
import { fail, requirePermission, signedIn } from "./procedure.js";
import { registerOf } from "./till-context.js";

const code = z.string().min(1).max(200);

export const unknownScansRouter = {
  record: signedIn.input(z.object({ code, registerId: z.string() })).mutation(({ ctx, input }) => {
    registerOf(ctx, input.registerId);
    const seen = ctx.store.till.unknownCodes;
    const key = `${ctx.session.businessId}:${input.code.trim()}`;
    if (seen.has(key)) return { recorded: false };
    seen.add(key);
    return { recorded: true };
  }),
  quickAddAvailable: signedIn.input(z.object({ registerId: z.string() })).query(({ ctx, input }): QuickAddStanding => {
    registerOf(ctx, input.registerId);
    return { available: false, maxPriceUsd: null, requireManagerPin: false };
  }),
  quickAdd: signedIn
    .input(
      z.object({
        registerId: z.string(),
        code,
        name: z.string().min(1).max(200),
        priceUsd: z.string().max(20),
        override: z.object({ supervisorPin: z.string().max(20), reason: z.string().max(500) }).optional(),
      }),
    )
    .mutation((): { success: true } => fail("FORBIDDEN", "Adding products from a scan is switched off on this till.")),
  link: signedIn.input(z.object({ code, variantId: z.string() })).mutation(({ ctx, input }) => {
    requirePermission(ctx, "admin.catalog.update");
    const hit = ctx.store.till.catalogue().byVariantId.get(input.variantId);
    if (!hit) fail("NOT_FOUND", "That product is not in this business's catalogue.");
    ctx.store.till.linkedCodes.set(`${ctx.session.businessId}:${input.code.trim()}`, input.variantId);
    return { success: true as const };
  }),
};

/** Codes the shared catalogue knows, none of them in the demo catalogue. */
const sharedCodes: SharedCodeSuggestion[] = [
  {
    code: "5012345678900",
    fields: {
      name: { value: "Sparkling Water Lemon", basis: "merchants", sourceId: "merchants", support: 3 },
      brand: { value: "Sohat" },
      quantity: { value: "500 ml" },
    },
    candidates: [{ name: "Sparkling Water Lemon" }, { name: "Lemon Sparkling Water" }, { name: "Sohat Lemon 0.5 L" }],
  },
  {
    code: "7612345000015",
    fields: {
      name: {
        value: "Hazelnut Cocoa Spread",
        basis: "reference",
        attribution: "Data from Open Food Facts (ODbL)",
        sourceId: "openfoodfacts",
        sourceName: "Open Food Facts",
      },
      brand: { value: "Nutty" },
      quantity: { value: "400 g" },
    },
    candidates: [{ name: "Hazelnut Cocoa Spread" }],
  },
];
/** A code the public database did not answer for just now. */
const uncheckable = "4000000000006";

export const sharedCatalogueRouter = {
  suggest: signedIn
    .input(z.object({ codes: z.array(code).max(20), live: z.boolean().optional() }))
    .query(({ input }): SharedCatalogueSuggestions => {
      const codes = input.codes.map((c) => c.trim());
      return {
        enabled: true,
        unchecked: codes.filter((c) => c === uncheckable),
        suggestions: sharedCodes.filter((s) => codes.includes(s.code)),
      };
    }),
};
