// What the customer picker notes of a customer found in the till's cache.
import { describe, expect, it } from "vitest";
import { cachedCustomerNotes } from "./picker-facts";

const t = (key: string, values?: Record<string, unknown>) => (values ? `${key} ${JSON.stringify(values)}` : key);
const usd = (amount: string) => `$${amount}`;
const cached = { fromOfflineCache: true, balanceUsd: "0.00", creditLimitUsd: null, creditHold: false };

describe("the notes of a cached customer", () => {
  it.each([
    ["owes nothing and has no limit", cached, []],
    [
      "owes, has a limit and is on hold",
      { ...cached, balanceUsd: "180.00", creditLimitUsd: "500.00", creditHold: true },
      ['customerPicker.owes {"balance":"$180.00"}', 'customerPicker.limit {"limit":"$500.00"}', "customerPicker.creditHold"],
    ],
    ["has a limit of nothing", { ...cached, creditLimitUsd: "0.00" }, ['customerPicker.limit {"limit":"$0.00"}']],
    ["is in credit", { ...cached, balanceUsd: "-12.50" }, []],
    ["came from the server", { ...cached, fromOfflineCache: undefined, balanceUsd: "180.00", creditHold: true }, []],
  ])("a customer who %s", (_, customer, notes) => {
    expect(cachedCustomerNotes(customer, t, usd)).toEqual(notes);
  });
});
