// `pos.warmup`: what a till caches to sell and print while the server is out
// of reach. Each register gets a band of offline receipt numbers of its own
// (its place among the business's registers), counted from 1 each business
// day in Beirut time; the printers are those of `pos.printerConfig.get`.
import { z } from "zod";
import type { TillWarmup } from "../../../contract/server.js";
import { deliveryAppsOf } from "./delivery-apps-router.js";
import { paymentMethodsOf } from "./payment-router.js";
import { cashRoundingOf, currencyConfigOf } from "./sale-tender.js";
import { fail, signedIn } from "./procedure.js";
import { demoPrinterConfig } from "./sales-router.js";
import { deliveryZonesOf } from "./settings-router.js";
import { registerOf, settingsOf, type TillCall } from "./till-context.js";

const timeZone = "Asia/Beirut";

export function businessDay(now: Date): string {
  return new Intl.DateTimeFormat("en-CA", { timeZone, year: "numeric", month: "2-digit", day: "2-digit" }).format(now);
}

function warmupOf(ctx: TillCall, registerId: string): TillWarmup {
  const register = registerOf(ctx, registerId);
  const settings = settingsOf(ctx);
  const business = ctx.store.business(ctx.session.businessId)!;
  const registers = ctx.store.fixtures.registers.filter((r) => r.businessId === business.id);
  return {
    receiptContext: {
      business: { id: business.id, name: business.name },
      register: { id: register.id, name: register.name, locationName: register.locationName },
      parties: { registerName: register.name, businessName: business.name, locationName: register.locationName },
      tax: { jurisdiction: "LB", pricesIncludeTax: true },
    },
    numbering: {
      day: businessDay(new Date()),
      band: registers.indexOf(register) + 1,
      nextSequence: 1,
      timeZone,
      offlineSelling: true,
    },
    // As `pos.printerConfig.get` answers it, so that a till offline still knows to print by itself.
    printerConfig: demoPrinterConfig(),
    tenderSettings: {
      cashRounding: cashRoundingOf(),
      currencyConfig: currencyConfigOf(settings.offersLira),
      paymentMethods: paymentMethodsOf(),
      denominations: null,
      orderTypes: { enabled: [...settings.orderTypes.enabled], default: settings.orderTypes.default },
      drawerPolicy: settings.drawerPolicy,
      deliveryApps: deliveryAppsOf(ctx),
    },
    deliveryZones: deliveryZonesOf(ctx),
  };
}

export const warmup = signedIn.input(z.object({ registerId: z.string().max(100) }).optional()).query(({ ctx, input }) => {
  // A terminal paired to a register of its own asks without naming one.
  const registerId = input?.registerId ?? ctx.terminal?.registerId ?? null;
  if (!registerId) fail("BAD_REQUEST", "Name the register to warm up: this terminal has none of its own.");
  return warmupOf(ctx, registerId);
});
