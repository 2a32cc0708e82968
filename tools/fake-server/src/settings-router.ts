// What a business set up for its tills: the drawer policy, the order types,
// the kitchen's quick notes, the closing variance that needs a supervisor,
// employee sales and their employees, delivery zones, and the tables.
import { z } from "zod";
import type { DeliveryZone, DiningTable, OrderTypeSettings, SaleEmployee, TableArea } from "../../../contract/server.js";
import { fail, signedIn } from "./procedure.js";
import { settingsOf, type TillCall } from "./till-context.js";

function liraOf(ctx: TillCall, dollars: string | null): string | null {
  return dollars === null ? null : String(Math.round(Number(dollars) * settingsOf(ctx).exchangeRateUsdToLbp));
}

export const businessRouter = {
  drawerPolicy: { get: signedIn.query(({ ctx }) => ({ policy: settingsOf(ctx).drawerPolicy })) },
  orderTypes: {
    get: signedIn.query(({ ctx }): OrderTypeSettings => {
      const { enabled, default: chosen } = settingsOf(ctx).orderTypes;
      return { enabled: [...enabled], default: chosen };
    }),
  },
  noteChips: { get: signedIn.query(({ ctx }) => ({ chips: settingsOf(ctx).noteChips?.slice() ?? null })) },
  shiftVarianceApproval: { get: signedIn.query(({ ctx }) => ({ usd: settingsOf(ctx).shiftVarianceUsd })) },
};

export const employeeSalesRouter = {
  config: signedIn.query(({ ctx }) => ({ enabled: settingsOf(ctx).employeeSalesEnabled })),
  employees: signedIn.input(z.object({ search: z.string().max(100).optional() })).query(({ ctx, input }): SaleEmployee[] => {
    if (!settingsOf(ctx).employeeSalesEnabled) fail("FORBIDDEN", "Employee sales are switched off in this business.");
    const needle = (input.search ?? "").trim().toLowerCase();
    return ctx.store.fixtures.employees
      .filter((e) => e.businessId === ctx.session.businessId)
      .filter((e) => needle === "" || e.name.toLowerCase().includes(needle) || e.employeeNumber.toLowerCase().includes(needle))
      .map(({ id, name, employeeNumber }) => ({ id, name, employeeNumber }));
  }),
};

/** The business's delivery zones with their fees in both currencies. */
export function deliveryZonesOf(ctx: TillCall): DeliveryZone[] {
  return ctx.store.fixtures.deliveryZones
    .filter((z) => z.businessId === ctx.session.businessId)
    .map((z) => ({
      id: z.id,
      name: z.name,
      deliveryFeeUsd: z.deliveryFeeUsd,
      deliveryFeeLbp: liraOf(ctx, z.deliveryFeeUsd),
      freeShippingThresholdUsd: z.freeShippingThresholdUsd,
      freeShippingThresholdLbp: liraOf(ctx, z.freeShippingThresholdUsd),
      minOrderUsd: z.minOrderUsd,
      minOrderLbp: liraOf(ctx, z.minOrderUsd),
      estimatedMinutes: z.estimatedMinutes,
    }));
}

export const zonesRouter = {
  list: signedIn.query(({ ctx }): DeliveryZone[] => deliveryZonesOf(ctx)),
};

export const tablesRouter = {
  areaList: signedIn.query(({ ctx }): TableArea[] => {
    const areas = new Map<string, string>();
    for (const t of ctx.store.fixtures.tables) if (t.businessId === ctx.session.businessId) areas.set(t.areaId, t.areaName);
    return [...areas].map(([id, name]) => ({ id, name }));
  }),
  tableList: signedIn.input(z.object({ areaId: z.string().optional() })).query(({ ctx, input }): DiningTable[] => {
    const busy = new Set([...ctx.store.till.carts.values()].filter((c) => c.lines.length > 0).map((c) => c.tableId));
    return ctx.store.fixtures.tables
      .filter((t) => t.businessId === ctx.session.businessId && (input.areaId === undefined || t.areaId === input.areaId))
      .map((t) => ({ id: t.id, name: t.name, hasOpenOrder: busy.has(t.id) }));
  }),
};
