// A customer as customer.offline.* answers it, for the customer cache's tests.
import type { OfflineCustomer } from "../../../../../contract/server";

export function offlineCustomer(id: string, name = `Customer ${id}`, phone: string | null = null): OfflineCustomer {
  return {
    id,
    name,
    phone,
    customerType: "individual",
    creditHold: false,
    creditLimitUsd: null,
    balanceUsd: "0.00",
    balanceAsOf: null,
    addresses: [],
    updatedAt: "2026-12-01T00:00:00.000Z",
  };
}
