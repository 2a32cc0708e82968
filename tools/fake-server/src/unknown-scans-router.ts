// Codes nobody knows: the till records them for the back office's list,
// asks whether a cashier may add a product from a scan, and links a code to
// a product the shop already sells, after which the code scans as that
// product. The stand-in adds no products from the till: its catalogue is a
// fixed demo, so quick add answers that it is switched off.
import { z } from "zod";
import type { QuickAddStanding } from "../../../contract/server.js";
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
