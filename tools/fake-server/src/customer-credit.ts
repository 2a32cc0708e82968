// A customer's account at the till: an account sale is refused while the
// customer is on credit hold, or when it would take what they owe past
// their credit limit, until a supervisor approves it; what goes on account
// is added to what they owe.
import type { SupervisorOverride } from "../../../contract/server.js";
import { checkOverride } from "./approval.js";
import { toCents } from "./money.js";
import { fail } from "./procedure.js";
import type { TillCall } from "./till-context.js";
import type { CustomerRecordState } from "./till-state.js";

const dollarsOf = (cents: number) => (cents / 100).toFixed(2);

/**
 * Lets an account sale of `cents` through, or refuses it with the reason a
 * supervisor may approve; with an approval, the supervisor's PIN is checked
 * as every override is. Answers the approving supervisor, or null when the
 * sale needed none.
 */
export function checkCredit(
  ctx: TillCall,
  customer: CustomerRecordState,
  cents: number,
  override: SupervisorOverride | undefined,
): string | null {
  const credit = customer.credit;
  if (!credit || cents <= 0) return null;
  const owed = toCents(credit.balanceUsd) + cents;
  const overLimit = credit.limitUsd !== null && owed > toCents(credit.limitUsd);
  if (credit.hold === null && !overLimit) return null;
  if (override) return checkOverride(ctx, override);
  if (credit.hold !== null) {
    fail("FORBIDDEN", `${customer.name} is on credit hold: ${credit.hold}.`, "CUSTOMER_ON_CREDIT_HOLD", { reason: credit.hold });
  }
  fail(
    "FORBIDDEN",
    `This sale takes what ${customer.name} owes to $${dollarsOf(owed)}, over their credit limit of $${credit.limitUsd}.`,
    "CREDIT_LIMIT_EXCEEDED",
    { limitUsd: credit.limitUsd, balanceUsd: credit.balanceUsd },
  );
}

/** Adds what went on account to what the customer owes. */
export function chargeAccount(customer: CustomerRecordState, cents: number): void {
  if (customer.credit && cents > 0) customer.credit.balanceUsd = dollarsOf(toCents(customer.credit.balanceUsd) + cents);
}
