// A supervisor's approval of a call the server refused for it: the
// supervisor's PIN (someone else's, who may override) and a reason. Wrong
// PINs are counted per session, as PIN sign-ins are per account.
import type { SupervisorOverride } from "../../../contract/server.js";
import { fail } from "./procedure.js";
import { attemptLimit, type Session, type Store } from "./store.js";
import { secretMatches } from "./secrets.js";

export const overrideKey = "pos.override.provide";

/** Refuses unless the override names a supervisor of the business, other than the person asking. */
export function checkOverride(ctx: { store: Store; session: Session }, override: SupervisorOverride): string {
  const failures = ctx.store.till.failedOverrides;
  if ((failures.get(ctx.session.id) ?? 0) >= attemptLimit) fail("TOO_MANY_REQUESTS", "Too many attempts. Try again later.");
  if (override.reason.trim().length < 3) fail("BAD_REQUEST", "Write why, in a few words (3 characters at least).");
  const pin = override.supervisorPin.trim();
  const supervisor = [...ctx.store.people.values()].find(
    (p) =>
      p.active &&
      p.pinHash &&
      p.id !== ctx.session.personId &&
      ctx.store.belongsTo(p, ctx.session.businessId) &&
      ctx.store.userOf(p, ctx.session.businessId).permissions.includes(overrideKey) &&
      secretMatches(p.pinHash, pin),
  );
  if (!supervisor) {
    failures.set(ctx.session.id, (failures.get(ctx.session.id) ?? 0) + 1);
    fail("FORBIDDEN", "That PIN is not a supervisor's who may approve this.");
  }
  failures.delete(ctx.session.id);
  return supervisor.id;
}
