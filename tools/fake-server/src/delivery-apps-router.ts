// Delivery apps at the till: the active apps of a business that runs the
// module.
import type { DeliveryApp } from "../../../contract/server.js";
import { fail, signedIn } from "./procedure.js";
import type { TillCall } from "./till-context.js";

export const DELIVERY_APPS_MODULE = "delivery-apps";

/** The apps offered at this business's tills; none when the module is off. */
export function deliveryAppsOf(ctx: TillCall): DeliveryApp[] {
  const business = ctx.store.business(ctx.session.businessId);
  if (!business?.modules.includes(DELIVERY_APPS_MODULE)) return [];
  return (business.deliveryApps ?? [])
    .filter((app) => app.isActive)
    .map(({ id, name, customerId, orderNumberRequired }) => ({ id, name, customerId, orderNumberRequired }));
}

export const deliveryAppsRouter = {
  forTill: signedIn.query(({ ctx }): DeliveryApp[] => {
    const business = ctx.store.business(ctx.session.businessId);
    if (!business?.modules.includes(DELIVERY_APPS_MODULE)) fail("FORBIDDEN", `Module '${DELIVERY_APPS_MODULE}' is not enabled`);
    return deliveryAppsOf(ctx);
  }),
};
