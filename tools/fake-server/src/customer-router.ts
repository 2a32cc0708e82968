// Customers at the till: search, one customer, quick create, the delivery
// addresses (one default at a time), a company's ship-to locations, and the
// lists the till's customer cache is filled from.
import { z } from "zod";
import type { CustomerAddress, CustomerRecord } from "../../../contract/server.js";
import { fail, requirePermission, signedIn } from "./procedure.js";
import { customerOfflineRouter } from "./customer-offline-router.js";
import { randomToken } from "./secrets.js";
import type { TillCall } from "./till-context.js";
import type { CustomerRecordState } from "./till-state.js";

const searchLimit = { default: 10, max: 50 };

function record(c: CustomerRecordState): CustomerRecord {
  return { id: c.id, name: c.name, phone: c.phone, email: c.email, taxId: c.taxId, customerType: c.customerType };
}

function customerOf(ctx: TillCall, id: string): CustomerRecordState {
  const customer = ctx.store.till.customers.get(id);
  if (!customer || customer.businessId !== ctx.session.businessId) fail("NOT_FOUND", "That customer does not exist.");
  return customer;
}

/** A phone number as digits with its country code: "+961 71 234 567" and "0096171234567" are one number. */
function normalisePhone(phone: string): string | null {
  const digits = phone.replace(/[\s().-]/g, "").replace(/^00/, "+");
  return /^\+?\d{7,15}$/.test(digits) ? digits : null;
}

const digitsOf = (phone: string | null) => (phone ?? "").replace(/\D/g, "");

const addressFields = {
  label: z.string().max(60).nullish(),
  addressLine1: z.string().trim().min(1, "Add the street.").max(500),
  addressLine2: z.string().max(500).nullish(),
  city: z.string().trim().min(1, "Add the city.").max(200),
  region: z.string().max(200).nullish(),
  deliveryInstructions: z.string().max(500).nullish(),
  isDefault: z.boolean().optional(),
};

function addressOf(customer: CustomerRecordState, id: string) {
  const address = customer.addresses.find((a) => a.id === id);
  if (!address) fail("NOT_FOUND", "That address does not exist.");
  return address;
}

function makeDefault(customer: CustomerRecordState, id: string): void {
  for (const a of customer.addresses) a.isDefault = a.id === id;
}

const copies = (customer: CustomerRecordState): CustomerAddress[] => customer.addresses.map((a) => ({ ...a }));

const blankToNull = (text: string | null | undefined) => (text?.trim() ? text.trim() : null);

export const customerRouter = {
  search: signedIn
    .input(
      z.object({
        query: z.string().max(200),
        limit: z.number().int().min(1).max(searchLimit.max).optional(),
        status: z.enum(["active", "inactive", "all"]).optional(),
      }),
    )
    .query(({ ctx, input }) => {
      requirePermission(ctx, "pos.customer.view");
      // The demo customers are all active.
      if (input.status === "inactive") return [];
      const needle = input.query.trim().toLowerCase();
      const phoneNeedle = digitsOf(needle);
      return [...ctx.store.till.customers.values()]
        .filter((c) => c.businessId === ctx.session.businessId)
        .filter(
          (c) =>
            needle === "" ||
            c.name.toLowerCase().includes(needle) ||
            (c.email ?? "").toLowerCase().includes(needle) ||
            (phoneNeedle.length >= 3 && digitsOf(c.phone).includes(phoneNeedle)),
        )
        .slice(0, input.limit ?? searchLimit.default)
        .map(record);
    }),
  get: signedIn.input(z.object({ id: z.string() })).query(({ ctx, input }) => {
    requirePermission(ctx, "pos.customer.view");
    return record(customerOf(ctx, input.id));
  }),
  create: signedIn
    .input(z.object({ name: z.string().max(200), phone: z.string().max(40), email: z.string().max(200).nullish() }))
    .mutation(({ ctx, input }) => {
      requirePermission(ctx, "pos.customer.create");
      const name = input.name.trim();
      if (!name) fail("BAD_REQUEST", "A customer needs a name.");
      const phone = normalisePhone(input.phone);
      if (!phone) fail("BAD_REQUEST", "That is not a phone number this server recognises.");
      const email = blankToNull(input.email);
      if (email && !/^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(email)) fail("BAD_REQUEST", "Invalid email");
      const taken = [...ctx.store.till.customers.values()].find(
        (c) => c.businessId === ctx.session.businessId && digitsOf(c.phone) === digitsOf(phone),
      );
      if (taken) fail("CONFLICT", `${taken.name} already has this phone number.`, "CUSTOMER_PHONE_TAKEN", { customerId: taken.id });
      const customer: CustomerRecordState = {
        id: `cus_${randomToken(9)}`,
        businessId: ctx.session.businessId,
        name,
        phone,
        email,
        taxId: null,
        customerType: "individual",
        addresses: [],
        locations: [],
        updatedAt: new Date(),
      };
      ctx.store.till.customers.set(customer.id, customer);
      return record(customer);
    }),
  addresses: {
    list: signedIn.input(z.object({ customerId: z.string() })).query(({ ctx, input }) => {
      requirePermission(ctx, "pos.customer.view");
      return copies(customerOf(ctx, input.customerId));
    }),
    add: signedIn.input(z.object({ customerId: z.string(), ...addressFields })).mutation(({ ctx, input }) => {
      requirePermission(ctx, "pos.customer.address.add");
      const customer = customerOf(ctx, input.customerId);
      const address = {
        id: `adr_${randomToken(9)}`,
        label: blankToNull(input.label),
        addressLine1: input.addressLine1,
        addressLine2: blankToNull(input.addressLine2),
        city: input.city,
        region: blankToNull(input.region),
        deliveryInstructions: blankToNull(input.deliveryInstructions),
        isDefault: false,
      };
      customer.addresses.push(address);
      customer.updatedAt = new Date();
      // The first address is the default; a later one only when asked.
      if (input.isDefault || customer.addresses.length === 1) makeDefault(customer, address.id);
      return { ...address };
    }),
    update: signedIn.input(z.object({ customerId: z.string(), id: z.string(), ...addressFields })).mutation(({ ctx, input }) => {
      requirePermission(ctx, "pos.customer.update");
      const customer = customerOf(ctx, input.customerId);
      const address = addressOf(customer, input.id);
      Object.assign(address, {
        label: blankToNull(input.label),
        addressLine1: input.addressLine1,
        addressLine2: blankToNull(input.addressLine2),
        city: input.city,
        region: blankToNull(input.region),
        deliveryInstructions: blankToNull(input.deliveryInstructions),
      });
      if (input.isDefault) makeDefault(customer, address.id);
      customer.updatedAt = new Date();
      return { ...address };
    }),
    setDefault: signedIn.input(z.object({ customerId: z.string(), id: z.string() })).mutation(({ ctx, input }) => {
      requirePermission(ctx, "pos.customer.update");
      const customer = customerOf(ctx, input.customerId);
      makeDefault(customer, addressOf(customer, input.id).id);
      customer.updatedAt = new Date();
      return copies(customer);
    }),
    delete: signedIn.input(z.object({ customerId: z.string(), id: z.string() })).mutation(({ ctx, input }) => {
      requirePermission(ctx, "pos.customer.update");
      const customer = customerOf(ctx, input.customerId);
      const address = addressOf(customer, input.id);
      customer.addresses = customer.addresses.filter((a) => a !== address);
      if (address.isDefault && customer.addresses[0]) customer.addresses[0].isDefault = true;
      customer.updatedAt = new Date();
      return copies(customer);
    }),
  },
  offline: customerOfflineRouter,
  locations: {
    list: signedIn.input(z.object({ customerId: z.string() })).query(({ ctx, input }) => {
      requirePermission(ctx, "pos.customer.view");
      return customerOf(ctx, input.customerId).locations.map((l) => ({ ...l }));
    }),
  },
};
