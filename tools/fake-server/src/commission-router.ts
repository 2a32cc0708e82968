// A salesperson's own commissions: the totals of a period, the commission
// records and the payouts. Every sale a person rings earns them a share of
// it; the demo's earlier months stand beside those, accrued, approved, paid
// and one reversed, with the payouts of the months already paid.
import { z } from "zod";
import type { CommissionPayout, CommissionRecord, CommissionSummary } from "../../../contract/server.js";
import { cents } from "./catalogue-view.js";
import { toCents } from "./money.js";
import { requirePermission, signedIn } from "./procedure.js";
import { businessSales } from "./shift-figures.js";
import type { TillCall } from "./till-context.js";

/** The share of a sale its salesperson earns, in hundredths of a percent. */
const RATE_BASIS_POINTS = 500;

interface Earned {
  record: CommissionRecord;
  /** When the sale was made. */
  at: Date;
}

const day = (date: Date) => date.toISOString().slice(0, 10);
const firstOfMonth = (date: Date, monthsBack = 0) => new Date(Date.UTC(date.getUTCFullYear(), date.getUTCMonth() - monthsBack, 1));
const lastOfMonth = (date: Date, monthsBack = 0) => new Date(Date.UTC(date.getUTCFullYear(), date.getUTCMonth() - monthsBack + 1, 0));

function earned(id: string, transactionId: string, saleCents: number, status: CommissionRecord["status"], at: Date): Earned {
  return {
    at,
    record: {
      id,
      transactionId,
      saleAmountUsd: cents(saleCents),
      commissionAmountUsd: cents(Math.round((saleCents * RATE_BASIS_POINTS) / 10_000)),
      status,
      periodStart: day(firstOfMonth(at)),
    },
  };
}

/** The demo's earlier sales of a person: three this month, eight last month, and one reversed the month before. */
function demoRecords(personId: string, now: Date): Earned[] {
  const dayOf = (monthsBack: number, dayOfMonth: number) =>
    new Date(
      Date.UTC(now.getUTCFullYear(), now.getUTCMonth() - monthsBack, Math.min(dayOfMonth, lastOfMonth(now, monthsBack).getUTCDate()), 10),
    );
  // Ids shaped as the server's, different per person and sale.
  const seed = [...personId].reduce((sum, ch) => (sum * 31 + ch.charCodeAt(0)) >>> 0, 7);
  const hex = (n: number) => ((seed ^ Math.imul(n, 2654435761)) >>> 0).toString(16).padStart(8, "0");
  const id = (n: number) => `${hex(n)}-7c1e-4b8a-9f21-0d3c${hex(n + 97).slice(0, 8)}`;
  const thisMonth = [1, 2, 3].map((n) =>
    earned(`com_${personId}_${n}`, id(n), 4200 + n * 1375, n === 1 ? "approved" : "accrued", dayOf(0, n)),
  );
  const lastMonth = [4, 5, 6, 7, 8, 9, 10, 11].map((n) => earned(`com_${personId}_${n}`, id(n), 3100 + n * 990, "paid", dayOf(1, n * 2)));
  return [...thisMonth, ...lastMonth, earned(`com_${personId}_12`, id(12), 8800, "reversed", dayOf(2, 20))];
}

function recordsOf(ctx: TillCall): Earned[] {
  requirePermission(ctx, "pos.commission.view_own");
  const own = businessSales(ctx.store, ctx.session.businessId)
    .filter((sale) => sale.facts.cashierId === ctx.session.personId)
    .map((sale, n) => earned(`com_sale_${n + 1}`, sale.facts.transactionNumber, sale.facts.totalCents, "accrued", sale.facts.at));
  return [...own, ...demoRecords(ctx.session.personId, new Date())].sort((a, b) => b.at.getTime() - a.at.getTime());
}

function demoPayouts(personId: string, now: Date): CommissionPayout[] {
  const months = [1, 2].map((back) => ({ back, start: day(firstOfMonth(now, back)), end: day(lastOfMonth(now, back)) }));
  return [
    {
      ...months[0]!,
      status: "paid" as const,
      count: 8,
      total: "221.48",
      paidAt: new Date(Date.UTC(now.getUTCFullYear(), now.getUTCMonth(), 1, 9)),
    },
    { ...months[1]!, status: "approved" as const, count: 1, total: "4.40", paidAt: null },
  ].map((payout) => ({
    id: `pay_${personId}_${payout.back}`,
    periodStart: payout.start,
    periodEnd: payout.end,
    totalAmountUsd: payout.total,
    recordCount: payout.count,
    status: payout.status,
    paidAt: payout.paidAt,
  }));
}

const limit = z.number().int().min(1).max(200);

export const commissionRouter = {
  mine: {
    summary: signedIn
      .input(z.object({ periodStart: z.string().regex(/^\d{4}-\d{2}-\d{2}$/), periodEnd: z.string().regex(/^\d{4}-\d{2}-\d{2}$/) }))
      .query(({ ctx, input }): CommissionSummary => {
        const within = recordsOf(ctx).filter(
          ({ record, at }) => record.status !== "reversed" && day(at) >= input.periodStart && day(at) <= input.periodEnd,
        );
        const sum = (pick: (record: CommissionRecord) => string) =>
          cents(within.reduce((total, { record }) => total + toCents(pick(record)), 0));
        return {
          totalSalesUsd: sum((record) => record.saleAmountUsd),
          totalCommissionUsd: sum((record) => record.commissionAmountUsd),
          recordCount: within.length,
        };
      }),
    records: signedIn.input(z.object({ limit })).query(({ ctx, input }) => {
      const all = recordsOf(ctx);
      return { items: all.slice(0, input.limit).map(({ record }) => record), total: all.length };
    }),
    payouts: signedIn.input(z.object({ limit })).query(({ ctx, input }) => {
      requirePermission(ctx, "pos.commission.view_own");
      const all = demoPayouts(ctx.session.personId, new Date());
      return { items: all.slice(0, input.limit), total: all.length };
    }),
  },
};
