// The reads the page makes from more than one place, one per procedure: its
// key and how it is asked, so that every screen reading it shares one cache
// entry. A screen adds its own options (when to ask, how fresh, retries).
import { queryOptions } from "@tanstack/react-query";
import type { ServerClient } from "./client";
import { procedureKey } from "./query-client";

/** The key of a register's open cart. */
export function cartKey(registerId: string): readonly unknown[] {
  return procedureKey("pos.cart.get", { registerId });
}

export function cartQuery(server: ServerClient, registerId: string) {
  return queryOptions({ queryKey: cartKey(registerId), queryFn: () => server.pos.cart.get.query({ registerId }) });
}

/** The key of a register's open orders, which the order strip reloads after each change of them. */
export function openOrdersKey(registerId: string): readonly unknown[] {
  return procedureKey("pos.cart.listOpen", { registerId });
}

export function openOrdersQuery(server: ServerClient, registerId: string) {
  return queryOptions({ queryKey: openOrdersKey(registerId), queryFn: () => server.pos.cart.listOpen.query({ registerId }) });
}

export function registersQuery(server: ServerClient) {
  return queryOptions({ queryKey: procedureKey("pos.register.list"), queryFn: () => server.pos.register.list.query() });
}

export function denominationsQuery(server: ServerClient) {
  return queryOptions({ queryKey: procedureKey("business.denominations.get"), queryFn: () => server.business.denominations.get.query() });
}

export function shiftSummaryQuery(server: ServerClient, shiftId: string) {
  return queryOptions({
    queryKey: procedureKey("pos.reports.shiftSummary", { shiftId }),
    queryFn: () => server.pos.reports.shiftSummary.query({ shiftId }),
  });
}

export function customerQuery(server: ServerClient, id: string) {
  return queryOptions({ queryKey: procedureKey("customer.get", { id }), queryFn: () => server.customer.get.query({ id }) });
}

/** The key of a customer's addresses, read again after each change of them. */
export function addressesKey(customerId: string): readonly unknown[] {
  return procedureKey("customer.addresses.list", { customerId });
}

export function addressesQuery(server: ServerClient, customerId: string) {
  return queryOptions({ queryKey: addressesKey(customerId), queryFn: () => server.customer.addresses.list.query({ customerId }) });
}

export function loyaltyCardQuery(server: ServerClient, customerId: string) {
  return queryOptions({
    queryKey: procedureKey("loyalty.card.getByCustomer", { customerId }),
    queryFn: () => server.loyalty.card.getByCustomer.query({ customerId }),
  });
}

/** The key of the business's enabled modules; the cache is cleared at every change of person. */
export function enabledModulesKey(): readonly unknown[] {
  return procedureKey("module.enabled");
}

export function enabledModulesQuery(server: ServerClient) {
  return queryOptions({ queryKey: enabledModulesKey(), queryFn: () => server.module.enabled.query() });
}
