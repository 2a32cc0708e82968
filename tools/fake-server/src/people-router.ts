// The people of a business as its staff lists read them: a page by status,
// role and a search of names and e-mails, the people of given ids (a picker's
// chosen person that is not on the page it shows), and one person by id.
// Only those who may view people get them.
import { z } from "zod";
import type { PersonRecord } from "../../../contract/server.js";
import { fail, requirePermission, signedIn } from "./procedure.js";
import type { Person, Store } from "./store.js";

// The demo people were all taken on with the demo business.
const TAKEN_ON = new Date("2025-01-06T08:00:00.000Z");

function record(store: Store, person: Person, businessId: string): PersonRecord {
  return {
    id: person.id,
    name: person.name,
    email: person.email,
    role: person.role,
    roleName: person.roleName,
    hasPin: person.pinHash !== null,
    createdAt: TAKEN_ON,
    deletedAt: person.active ? null : TAKEN_ON,
    signsInElsewhere: [store.home.id, ...(person.alsoIn ?? []).map((b) => b.businessId)].some((id) => id !== businessId),
  };
}

const limit = z.number().int().min(1).max(100);
const pageInput = z.union([
  z.object({
    status: z.enum(["active", "deactivated"]),
    role: z.string().optional(),
    search: z.string().max(200).optional(),
    limit,
    offset: z.number().int().min(0),
  }),
  z.object({ ids: z.array(z.string()).max(100), limit }),
]);

export const usersRouter = {
  page: signedIn.input(pageInput).query(({ ctx, input }) => {
    requirePermission(ctx, "pos.user.view");
    const businessId = ctx.session.businessId;
    const everyone = [...ctx.store.people.values()]
      .filter((person) => ctx.store.belongsTo(person, businessId))
      .sort((a, b) => a.name.localeCompare(b.name));
    let chosen: Person[];
    let offset = 0;
    if ("ids" in input) {
      chosen = everyone.filter((person) => input.ids.includes(person.id));
    } else {
      const wanted = input.search?.trim().toLowerCase() ?? "";
      chosen = everyone.filter(
        (person) =>
          person.active === (input.status === "active") &&
          (!input.role || person.role === input.role) &&
          (!wanted || person.name.toLowerCase().includes(wanted) || person.email.toLowerCase().includes(wanted)),
      );
      offset = input.offset;
    }
    return {
      items: chosen.slice(offset, offset + input.limit).map((person) => record(ctx.store, person, businessId)),
      total: chosen.length,
    };
  }),

  getById: signedIn.input(z.object({ userId: z.string() })).query(({ ctx, input }) => {
    requirePermission(ctx, "pos.user.view");
    const person = ctx.store.people.get(input.userId);
    if (!person || !ctx.store.belongsTo(person, ctx.session.businessId)) fail("NOT_FOUND", "That person does not exist.");
    return record(ctx.store, person, ctx.session.businessId);
  }),
};
