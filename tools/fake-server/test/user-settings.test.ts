// A person's own email preferences: read, saved, kept apart from another
// person's, refused for anyone else's id, and forgotten by a reset.
import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { control, useServer } from "./helpers.js";
import { ok, tillAs } from "./till-helpers.js";

const chosen = { orderUpdates: false, promotions: true, newsletter: true, systemAlerts: true };

describe("the person's email preferences", () => {
  const s = useServer();
  beforeEach(async () => {
    await control(s.get(), "reset");
  });

  test("are each person's own, and a reset forgets them", async () => {
    const owner = await tillAs(s.get(), "usr_owner");
    const before = ok(await owner.q("settings.getUserSettings"));
    assert.equal(before.userId, "usr_owner");
    const saved = ok(await owner.m("settings.updateUserPreferences", { userId: "usr_owner", preferences: chosen }));
    assert.deepEqual(saved, { userId: "usr_owner", preferences: chosen });
    assert.deepEqual(ok(await owner.q("settings.getUserSettings")).preferences, chosen);
    const cashier = await tillAs(s.get(), "usr_cashier");
    assert.deepEqual(ok(await cashier.q("settings.getUserSettings")).preferences, before.preferences);
    await control(s.get(), "reset");
    const again = await tillAs(s.get(), "usr_owner");
    assert.deepEqual(ok(await again.q("settings.getUserSettings")).preferences, before.preferences);
  });

  test("cannot be changed for another person, and change nothing when refused", async () => {
    const cashier = await tillAs(s.get(), "usr_cashier");
    const refused = await cashier.m("settings.updateUserPreferences", { userId: "usr_owner", preferences: chosen });
    assert.equal(refused.code, "FORBIDDEN");
    const owner = await tillAs(s.get(), "usr_owner");
    assert.notDeepEqual(ok(await owner.q("settings.getUserSettings")).preferences, chosen);
  });
});
