// The settings area's own procedures: a person's email preferences. Each
// person has their own, kept for the server's run; a reset forgets them,
// since a reset makes every person again.
import { z } from "zod";
import type { EmailPreferences, UserSettings } from "../../../../contract/server.js";
import { fail, personOf, signedIn } from "../procedure.js";
import type { Person } from "../store.js";

const DEFAULTS: EmailPreferences = { orderUpdates: true, promotions: false, newsletter: false, systemAlerts: true };

const kept = new WeakMap<Person, EmailPreferences>();

function settingsOf(person: Person): UserSettings {
  return { userId: person.id, preferences: { ...(kept.get(person) ?? DEFAULTS) } };
}

export const userSettingsRouter = {
  getUserSettings: signedIn.query(({ ctx }) => settingsOf(personOf(ctx))),
  updateUserPreferences: signedIn
    .input(
      z.object({
        userId: z.string().min(1).max(64),
        preferences: z.object({ orderUpdates: z.boolean(), promotions: z.boolean(), newsletter: z.boolean(), systemAlerts: z.boolean() }),
      }),
    )
    .mutation(({ ctx, input }) => {
      const person = personOf(ctx);
      // Only one's own: the id sent names whose settings these are, never whose to change.
      if (input.userId !== person.id) fail("FORBIDDEN", "You can change only your own preferences.");
      kept.set(person, { ...input.preferences });
      return settingsOf(person);
    }),
};
