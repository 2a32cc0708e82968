// What the till's customer cache is filled from: the business's customers in
// pages by id (the cursor is the last id of a page), and the ones changed
// since a watermark, which is the server's time of the previous answer.
import { z } from "zod";
import type { OfflineCustomer, OfflineCustomerChanges, OfflineCustomerPage } from "../../../contract/server.js";
import { fail, requirePermission, signedIn } from "./procedure.js";
import type { TillCall } from "./till-context.js";
import type { CustomerRecordState } from "./till-state.js";

const pageLimit = { default: 500, max: 500 };
/** More changes than this and the till is told to crawl again. */
const changesLimit = 200;

function offlineRecord(c: CustomerRecordState): OfflineCustomer {
  return {
    id: c.id,
    name: c.name,
    phone: c.phone,
    customerType: c.customerType,
    // What the customer owed when the till asked, as the till keeps it offline.
    creditHold: (c.credit?.hold ?? null) !== null,
    creditLimitUsd: c.credit?.limitUsd ?? null,
    balanceUsd: c.credit?.balanceUsd ?? "0.00",
    balanceAsOf: c.credit ? new Date().toISOString() : null,
    addresses: c.addresses.map((a) => ({ ...a })),
    updatedAt: c.updatedAt.toISOString(),
  };
}

function customersOf(ctx: TillCall): CustomerRecordState[] {
  requirePermission(ctx, "pos.customer.view");
  return [...ctx.store.till.customers.values()]
    .filter((c) => c.businessId === ctx.session.businessId)
    .sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
}

export const customerOfflineRouter = {
  page: signedIn
    .input(z.object({ limit: z.number().int().min(1).max(pageLimit.max).optional(), cursor: z.string().optional() }))
    .query(({ ctx, input }): OfflineCustomerPage => {
      const after = input.cursor;
      const rest = customersOf(ctx).filter((c) => after === undefined || c.id > after);
      const items = rest.slice(0, input.limit ?? pageLimit.default);
      const last = items[items.length - 1];
      return { items: items.map(offlineRecord), nextCursor: rest.length > items.length && last ? last.id : null };
    }),
  changesSince: signedIn
    .input(z.object({ since: z.string(), watermarkOnly: z.boolean().optional() }))
    .query(({ ctx, input }): OfflineCustomerChanges => {
      const since = Date.parse(input.since);
      if (Number.isNaN(since)) fail("BAD_REQUEST", "`since` must be an ISO date and time.");
      const customers = customersOf(ctx);
      const serverTime = new Date().toISOString();
      // A change in the same millisecond as the watermark is sent again rather than missed.
      const changed = input.watermarkOnly ? [] : customers.filter((c) => c.updatedAt.getTime() >= since);
      return {
        items: changed.slice(0, changesLimit).map(offlineRecord),
        removedIds: [],
        serverTime,
        truncated: changed.length > changesLimit,
      };
    }),
};
