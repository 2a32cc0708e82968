// Delivery apps at the till: the active apps of a business that runs the
// module, and the app order number as the server keeps it (the same rule the
// till normalises by, so a number typed either way lands the same).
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

/** An app's order number without its "#" marks, blanks made one, upper case; null when it is not one. */
export function appOrderNumberOf(typed: string): string | null {
  const number = typed
    .trim()
    .replace(/^[#\s]+/, "")
    .replace(/\s+/g, " ")
    .toUpperCase();
  return /^[\p{L}\p{N}][\p{L}\p{N} ._/-]{0,39}$/u.test(number) ? number : null;
}

export const deliveryAppsRouter = {
  forTill: signedIn.query(({ ctx }): DeliveryApp[] => {
    const business = ctx.store.business(ctx.session.businessId);
    if (!business?.modules.includes(DELIVERY_APPS_MODULE)) fail("FORBIDDEN", `Module '${DELIVERY_APPS_MODULE}' is not enabled`);
    return deliveryAppsOf(ctx);
  }),
};
