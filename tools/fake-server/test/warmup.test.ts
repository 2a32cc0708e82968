// The warm-up a till caches for selling offline: its own register's band,
// receipt context and printer assignments without naming it, another
// register when named, and a refusal for a register of another business.
import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { control, useServer } from "./helpers.js";
import { ok, tillAs } from "./till-helpers.js";

describe("the till's warm-up", () => {
  const s = useServer();
  beforeEach(async () => {
    await control(s.get(), "reset");
  });

  test("answers the terminal's own register, or the one named, with settings the till can read", async () => {
    const till = await tillAs(s.get(), "usr_cashier");
    const own = ok(await till.q("pos.warmup"));
    assert.equal(own.receiptContext.parties.registerName, "Front Till");
    assert.deepEqual(
      { band: own.numbering.band, next: own.numbering.nextSequence, zone: own.numbering.timeZone },
      {
        band: 1,
        next: 1,
        zone: "Asia/Beirut",
      },
    );
    assert.match(own.numbering.day, /^\d{4}-\d{2}-\d{2}$/);
    assert.equal(own.tenderSettings.drawerPolicy, "shared");
    assert.ok(own.tenderSettings.paymentMethods.some((m: { enabled: boolean }) => m.enabled));
    assert.ok(own.deliveryZones.length > 0);
    // What the till prints by itself offline comes from here.
    assert.deepEqual(own.printerConfig, ok(await till.q("pos.printerConfig.get")));

    const second = ok(await till.q("pos.warmup", { registerId: "reg_second" }));
    assert.equal(second.receiptContext.parties.registerName, "Second Till");
    assert.equal(second.numbering.band, 2);

    assert.equal((await till.q("pos.warmup", { registerId: "reg_elsewhere" })).code, "NOT_FOUND");
  });
});
