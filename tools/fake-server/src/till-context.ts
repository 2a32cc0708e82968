// What every till procedure needs from a signed-in call: the business's till
// settings, the catalogue it sells from, and the register a call names.
import type { RegisterFixture, TillSettingsFixture } from "./fixtures.js";
import { fail } from "./procedure.js";
import type { Session, Store } from "./store.js";

export interface TillCall {
  store: Store;
  session: Session;
}

export function settingsOf(ctx: TillCall): TillSettingsFixture {
  const business = ctx.store.business(ctx.session.businessId);
  if (!business) fail("NOT_FOUND", "This business no longer exists.");
  return business.till;
}

/** The register a call names, refused when it is not one of this business's. */
export function registerOf(ctx: TillCall, registerId: string): RegisterFixture {
  const register = ctx.store.fixtures.registers.find((r) => r.id === registerId && r.businessId === ctx.session.businessId);
  if (!register) fail("NOT_FOUND", "That register does not exist in this business.");
  return register;
}

export function personName(ctx: TillCall, personId: string): string {
  return ctx.store.people.get(personId)?.name ?? "";
}
