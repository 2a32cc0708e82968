// What the back office's frame reads besides the pages: the open counts its
// section tabs carry. The demo business has a few of each so that a first
// look shows them; the control API sets other counts for tests.
import type { Context } from "../procedure.js";
import { fail, requirePermission, signedIn } from "../procedure.js";
import type { Session } from "../store.js";

const DEMO_COUNTS: Record<string, { openShortfalls: number; postingFailures: number }> = {
  biz_demo: { openShortfalls: 4, postingFailures: 1 },
};

type Signed = Context & { session: Session };

/** The modules a business has on: the control API's list when one is set, else its own. */
export function enabledModules(ctx: Context, businessId: string): string[] {
  return [...(ctx.knobs.modules.get(businessId) ?? ctx.store.business(businessId)?.modules ?? [])];
}

function requireModule(ctx: Signed, module: string): void {
  if (!enabledModules(ctx, ctx.session.businessId).includes(module)) fail("FORBIDDEN", `The ${module} module is off`);
}

function countsOf(ctx: Signed) {
  const own = DEMO_COUNTS[ctx.session.businessId] ?? { openShortfalls: 0, postingFailures: 0 };
  return { ...own, ...ctx.knobs.backOfficeCounts };
}

export const shortfallsRouter = {
  openCount: signedIn.query(({ ctx }) => {
    requirePermission(ctx, "admin.inventory.view");
    return { count: countsOf(ctx).openShortfalls };
  }),
};

export const postingFailuresRouter = {
  count: signedIn.query(({ ctx }) => {
    requirePermission(ctx, "admin.accounting.view");
    requireModule(ctx, "accounting");
    return { count: countsOf(ctx).postingFailures };
  }),
};
