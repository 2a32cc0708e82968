// Shifts: one open per register, the opening float checked against the
// books and recorded once, the summary, and closing with the approvals a
// colleague's shift or a large difference needs.
import assert from "node:assert/strict";
import { after, before, beforeEach, describe, test } from "node:test";
import { demoFixtures } from "../src/fixtures.js";
import { startFakeServer, type FakeServer } from "../src/server.js";
import { control, useServer } from "./helpers.js";
import { ok, tillAs } from "./till-helpers.js";

describe("shifts", () => {
  const s = useServer();
  beforeEach(async () => {
    await control(s.get(), "reset");
  });

  test("the register's current shift: the colleague's on Second Till, none on Front Till, unknown registers refused", async () => {
    const till = await tillAs(s.get(), "usr_cashier");
    const second = ok(await till.q("pos.shifts.getCurrent", { registerId: "reg_second" }));
    assert.deepEqual(
      [second.id, second.cashierId, second.openedByName, second.openingCash, second.openedAt instanceof Date],
      ["shf_second", "usr_manager", "Karim Nassar", "150.00", true],
    );
    assert.equal(ok(await till.q("pos.shifts.getCurrent", { registerId: "reg_front" })), null);
    assert.equal((await till.q("pos.shifts.getCurrent", { registerId: "reg_cafe" })).code, "NOT_FOUND");
  });

  test("one shift open per register: a second open, even the same one again, is a CONFLICT", async () => {
    const lina = await tillAs(s.get(), "usr_cashier");
    const opened = ok(
      await lina.m("pos.shifts.open", { registerId: "reg_front", cashierId: "usr_cashier", openingCash: 100, openingCashLbp: 4_475_000 }),
    );
    const again = await lina.m("pos.shifts.open", { registerId: "reg_front", cashierId: "usr_cashier", openingCash: 100 });
    assert.equal(again.code, "CONFLICT");
    const karim = await tillAs(s.get(), "usr_manager");
    assert.equal(
      (await karim.m("pos.shifts.open", { registerId: "reg_front", cashierId: "usr_manager", openingCash: 0 })).code,
      "CONFLICT",
    );
    assert.equal(ok(await karim.q("pos.shifts.getCurrent", { registerId: "reg_front" })).id, opened.id);
    const refused: [string, object, string][] = [
      ["usr_driver", { registerId: "reg_back", cashierId: "usr_driver", openingCash: 0 }, "FORBIDDEN"],
      ["usr_manager", { registerId: "reg_back", cashierId: "usr_cashier", openingCash: 0 }, "FORBIDDEN"],
      ["usr_manager", { registerId: "reg_back", cashierId: "usr_manager", openingCash: -5 }, "BAD_REQUEST"],
      ["usr_manager", { registerId: "reg_back", cashierId: "usr_manager", openingCash: 0, openingCashLbp: 1500.5 }, "BAD_REQUEST"],
      ["usr_manager", { registerId: "reg_back", cashierId: "usr_manager", openingCash: 0, openingCashLbp: 10_000_000_000 }, "BAD_REQUEST"],
    ];
    for (const [person, input, code] of refused) {
      const till = await tillAs(s.get(), person as "usr_driver");
      assert.equal((await till.m("pos.shifts.open", input)).code, code, `${person} ${JSON.stringify(input)}`);
    }
  });

  test("a lira float of hundreds of millions opens the shift and is checked as it was counted", async () => {
    const till = await tillAs(s.get(), "usr_cashier");
    const { id } = ok(
      await till.m("pos.shifts.open", { registerId: "reg_front", cashierId: "usr_cashier", openingCash: 100, openingCashLbp: 250_000_000 }),
    );
    assert.equal(ok(await till.q("pos.shifts.floatCheck", { shiftId: id, currency: "LBP" })).float, "250000000");
  });

  test("the float check compares the count with the books; the difference is recorded once, however often it is asked", async () => {
    const till = await tillAs(s.get(), "usr_cashier");
    const { id } = ok(
      await till.m("pos.shifts.open", { registerId: "reg_front", cashierId: "usr_cashier", openingCash: 120, openingCashLbp: 4_475_000 }),
    );
    assert.deepEqual(ok(await till.q("pos.shifts.floatCheck", { shiftId: id, currency: "USD" })), {
      boxName: "Front Till drawer",
      boxNameAr: "درج الصندوق الأمامي",
      vaultName: "Main safe",
      vaultNameAr: "الخزنة الرئيسية",
      difference: "20.00",
      books: "100.00",
      float: "120.00",
    });
    assert.equal(ok(await till.q("pos.shifts.floatCheck", { shiftId: id, currency: "LBP" })), null, "the lira float matches");
    const first = ok(await till.m("pos.shifts.recordFloat", { shiftId: id, currency: "USD" }));
    assert.deepEqual(first, { amount: "20.00", amountUsd: "20.00", transferNumber: "CT-00001" });
    assert.deepEqual(ok(await till.m("pos.shifts.recordFloat", { shiftId: id, currency: "USD" })), first);
    assert.equal(ok(await till.q("pos.shifts.floatCheck", { shiftId: id, currency: "USD" })), null, "nothing left to check");
    assert.equal((await till.m("pos.shifts.recordFloat", { shiftId: id, currency: "LBP" })).code, "BAD_REQUEST");
    assert.equal((await till.q("pos.shifts.floatCheck", { shiftId: "shf_none", currency: "USD" })).code, "NOT_FOUND");
  });

  test("closing: one's own shift within the threshold, a colleague's with a supervisor, a large difference with a supervisor's PIN", async () => {
    const karim = await tillAs(s.get(), "usr_manager");
    const lina = await tillAs(s.get(), "usr_cashier");
    assert.equal(
      (await lina.m("pos.shifts.close", { shiftId: "shf_second", closingCash: 150 })).code,
      "FORBIDDEN",
      "cashiers do not close shifts",
    );

    const owner = await tillAs(s.get(), "usr_owner");
    const { id } = ok(await karim.m("pos.shifts.open", { registerId: "reg_front", cashierId: "usr_manager", openingCash: 100 }));
    const overLimit = await karim.m("pos.shifts.close", { shiftId: id, closingCash: 70 });
    assert.equal(overLimit.code, "FORBIDDEN");
    assert.match(overLimit.message!, /over 20\.00 needs a supervisor/);
    assert.equal(
      (await karim.m("pos.shifts.close", { shiftId: id, closingCash: 70, varianceReason: "Change given twice", supervisorPin: "0000" }))
        .code,
      "FORBIDDEN",
    );
    ok(await karim.m("pos.shifts.close", { shiftId: id, closingCash: 70, varianceReason: "Change given twice", supervisorPin: "4826" }));
    assert.equal((await karim.m("pos.shifts.close", { shiftId: id, closingCash: 70 })).code, "CONFLICT", "a closed shift stays closed");
    assert.equal(ok(await karim.q("pos.shifts.getCurrent", { registerId: "reg_front" })), null);

    ok(await owner.m("pos.shifts.close", { shiftId: "shf_second", closingCash: 149.5 }), "the owner may close any shift");
  });

  test("the summary: one's own shift's figures; a colleague's needs the permission to see every shift", async () => {
    const lina = await tillAs(s.get(), "usr_cashier");
    const { id } = ok(
      await lina.m("pos.shifts.open", { registerId: "reg_front", cashierId: "usr_cashier", openingCash: 80, openingCashLbp: 900_000 }),
    );
    const summary = ok(await lina.q("pos.reports.shiftSummary", { shiftId: id }));
    assert.deepEqual(
      [summary.expectedCash, summary.expectedLbp, summary.countMode, summary.registerName],
      ["80.00", "900000", "per_currency", "Front Till"],
    );
    assert.equal((await lina.q("pos.reports.shiftSummary", { shiftId: "shf_second" })).code, "FORBIDDEN");
    const karim = await tillAs(s.get(), "usr_manager");
    assert.equal(ok(await karim.q("pos.reports.shiftSummary", { shiftId: id })).cashierName, "Lina Saad");
    assert.equal(ok(await lina.q("pos.returns.getPending", { registerId: "reg_front" })), null);
    assert.equal((await lina.m("pos.returns.cancelExchange", { returnId: "ret_1" })).code, "NOT_FOUND");
  });
});

describe("a colleague's shift, for a manager who may not close any shift", () => {
  let server: FakeServer;
  before(async () => {
    const people = demoFixtures.people.map((p) =>
      p.id === "usr_manager" ? { ...p, permissions: p.permissions.filter((k) => k !== "pos.shift.close_any") } : p,
    );
    server = await startFakeServer({ port: 0, fixtures: { ...demoFixtures, people } });
  });
  after(async () => {
    await server.close();
  });
  const s = { get: () => server };

  test("a colleague's shift asks for a supervisor by its domain code, and the approval closes it", async () => {
    const lina = await tillAs(s.get(), "usr_cashier");
    const { id } = ok(await lina.m("pos.shifts.open", { registerId: "reg_front", cashierId: "usr_cashier", openingCash: 50 }));
    const karim = await tillAs(s.get(), "usr_manager");
    const asked = await karim.m("pos.shifts.close", { shiftId: id, closingCash: 50 });
    assert.deepEqual([asked.code, asked.domainCode], ["FORBIDDEN", "SHIFT_NOT_YOURS"]);
    ok(
      await karim.m("pos.shifts.close", {
        shiftId: id,
        closingCash: 50,
        override: { supervisorPin: "4826", reason: "Lina went home ill" },
      }),
    );
  });
});
