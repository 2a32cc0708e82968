// The till's quick count and quick waste: the register's details with its
// inventory location, the location's name, a variant's stock there, partial
// counts submitted for review with their history, and waste recorded one
// product at a time. The demo keeps one stock per variant, which stands for
// the stock at every register's location; a count sets it to what was
// counted and waste takes the quantity off it, so the catalogue shows the
// change at once (the demo has nobody to review a count). The waste of a
// variant can be refused by the control API's "waste-refusal".
import { z } from "zod";
import type { CycleCountWithItems, InventoryLocation, Register } from "../../../contract/server.js";
import {
  compareValues,
  numberToDecimal,
  parseDecimal,
  subtractDecimal,
  trimZeros,
  valueToNumber,
} from "../../../contract/rules/decimal.js";
import type { DemoVariant } from "./catalogue.js";
import { fail, requirePermission, signedIn } from "./procedure.js";
import { registerOf, type TillCall } from "./till-context.js";

/** Decimal text above zero with at most four decimals, as the till's fields keep it. */
const quantityText = z
  .string()
  .max(20)
  .regex(/^\d+(\.\d{1,4})?$/, "A quantity is decimal text with at most four decimals.");

const wasteReason = z.enum(["expired", "damaged", "production_loss", "quality_reject", "spillage", "other"]);

function locationOf(ctx: TillCall, locationId: string): InventoryLocation {
  const register = ctx.store.fixtures.registers.find((r) => r.businessId === ctx.session.businessId && r.locationId === locationId);
  if (!register) fail("NOT_FOUND", "That location does not exist in this business.");
  return { id: register.locationId, name: register.locationName };
}

/** A variant whose stock is kept, refused when the product does not track stock. */
function trackedVariant(ctx: TillCall, variantId: string): { name: string; variant: DemoVariant } {
  const hit = ctx.store.till.catalogue().byVariantId.get(variantId);
  if (!hit) fail("NOT_FOUND", "That product is not in this business's catalogue.");
  if (hit.product.stockTracking !== "tracked" || hit.variant.stock === null) {
    fail("BAD_REQUEST", `${hit.product.en} does not track stock.`);
  }
  return { name: hit.product.en, variant: hit.variant };
}

const stockText = (variant: DemoVariant) => numberToDecimal(variant.stock ?? 0, "quantity");

export const registerDetailsRouter = {
  get: signedIn.input(z.object({ id: z.string().max(100) })).query(({ ctx, input }): Register => {
    const { id, name, status, locationId, locationName } = registerOf(ctx, input.id);
    return { id, name, status, locationId, locationName };
  }),
};

export const stockAtLocationRouter = {
  getVariantStockAtLocation: signedIn
    .input(z.object({ variantId: z.string().max(100), locationId: z.string().max(100) }))
    .query(({ ctx, input }) => {
      locationOf(ctx, input.locationId);
      return { quantity: stockText(trackedVariant(ctx, input.variantId).variant) };
    }),
};

const quickCountInput = z.object({
  locationId: z.string().max(100),
  registerId: z.string().max(100),
  items: z
    .array(
      z.object({
        variantId: z.string().max(100),
        countedQuantity: z
          .string()
          .max(20)
          .regex(/^\d+(\.\d{1,4})?$/),
      }),
    )
    .min(1)
    .max(500),
});

export const advancedInventoryRouter = {
  location: {
    get: signedIn.input(z.object({ id: z.string().max(100) })).query(({ ctx, input }) => locationOf(ctx, input.id)),
  },
  cycleCount: {
    createQuickCount: signedIn.input(quickCountInput).mutation(({ ctx, input }) => {
      const person = requirePermission(ctx, "pos.inventory.cycle_count");
      const register = registerOf(ctx, input.registerId);
      if (register.locationId !== input.locationId) fail("BAD_REQUEST", "That register counts at its own location only.");
      if (new Set(input.items.map((i) => i.variantId)).size !== input.items.length) {
        fail("BAD_REQUEST", "A product is counted once in a count.");
      }
      const counted = input.items.map((item) => ({ item, ...trackedVariant(ctx, item.variantId) }));
      const book = ctx.store.till.stock;
      const record = {
        id: `cc_${book.counts.length + 1}`,
        countNumber: `QC-${String(book.counts.length + 1).padStart(4, "0")}`,
        status: "pending_review" as const,
        createdBy: person.id,
        createdAt: new Date(),
        items: counted.map(({ item, variant }) => ({
          variantId: variant.id,
          sku: variant.sku,
          systemQuantity: stockText(variant),
          countedQuantity: item.countedQuantity,
          variance: trimZeros(subtractDecimal(item.countedQuantity, stockText(variant))),
        })),
        businessId: ctx.session.businessId,
        locationId: input.locationId,
        registerId: input.registerId,
      };
      for (const { item, variant } of counted) book.setStock(variant, valueToNumber(parseDecimal(item.countedQuantity, "quantity")));
      book.counts.push(record);
      return { success: true as const, id: record.id };
    }),
    listWithItems: signedIn
      .input(z.object({ scope: z.enum(["partial", "full"]), locationId: z.string().max(100), limit: z.number().int().min(1).max(100) }))
      .query(({ ctx, input }): CycleCountWithItems[] => {
        locationOf(ctx, input.locationId);
        // Every count the till makes is partial; the demo has no full counts.
        if (input.scope !== "partial") return [];
        return ctx.store.till.stock.counts
          .filter((c) => c.businessId === ctx.session.businessId && c.locationId === input.locationId)
          .slice(-input.limit)
          .reverse()
          .map(({ id, countNumber, status, createdBy, createdAt, items }) => ({ id, countNumber, status, createdBy, createdAt, items }));
      }),
  },
};

export const wasteRouter = {
  record: signedIn
    .input(
      z.object({
        variantId: z.string().max(100),
        quantity: quantityText,
        reason: wasteReason,
        notes: z.string().max(500).optional(),
        locationId: z.string().max(100),
      }),
    )
    .mutation(({ ctx, input }) => {
      const person = requirePermission(ctx, "admin.production.waste.create");
      locationOf(ctx, input.locationId);
      const { variant } = trackedVariant(ctx, input.variantId);
      const quantity = parseDecimal(input.quantity, "quantity");
      if (compareValues(quantity, parseDecimal("0", "quantity")) <= 0) fail("BAD_REQUEST", "The quantity must be above zero.");
      const refusal = ctx.knobs.refusedWaste.get(input.variantId);
      if (refusal !== undefined) fail("BAD_REQUEST", refusal);
      const book = ctx.store.till.stock;
      const left = subtractDecimal(stockText(variant), input.quantity);
      book.setStock(variant, valueToNumber(parseDecimal(left, "quantity")));
      const id = `wst_${book.waste.length + 1}`;
      book.waste.push({
        id,
        businessId: ctx.session.businessId,
        locationId: input.locationId,
        variantId: variant.id,
        quantity: input.quantity,
        reason: input.reason,
        notes: input.notes?.trim() || null,
        recordedBy: person.id,
        recordedAt: new Date(),
      });
      return { success: true as const, id };
    }),
};
