// The shift report and the till reports: a closed shift's report carries its
// count, its difference and who approved it; the day's summary names its
// scope; each report is refused to those who may not see it.
import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { control, useServer } from "./helpers.js";
import { ok, tillAs } from "./till-helpers.js";

describe("shift and till reports", () => {
  const s = useServer();
  beforeEach(async () => {
    await control(s.get(), "reset");
  });

  test("a shift closed over the threshold reports its count, both differences and the approving supervisor", async () => {
    const karim = await tillAs(s.get(), "usr_manager");
    const { id } = ok(
      await karim.m("pos.shifts.open", { registerId: "reg_front", cashierId: "usr_manager", openingCash: 115, openingCashLbp: 900_000 }),
    );
    const open = ok(await karim.q("pos.reports.shiftClose", { shiftId: id }));
    assert.deepEqual([open.status, open.closedBy, open.drawer.countedUsd, open.drawer.expectedUsd], ["open", null, null, "115.00"]);
    ok(
      await karim.m("pos.shifts.close", {
        shiftId: id,
        closingCash: 100,
        closingCashLbp: 0,
        varianceReason: "Change given twice",
        supervisorPin: "4826",
      }),
    );
    const closed = ok(await karim.q("pos.reports.shiftClose", { shiftId: id }));
    assert.deepEqual(
      [closed.status, closed.businessName, closed.registerName, closed.closedBy, closed.varianceReason],
      ["closed", "Demo Market", "Front Till", "Karim Nassar", "Change given twice"],
    );
    assert.deepEqual(
      [closed.drawer.countedUsd, closed.drawer.discrepancyUsd, closed.drawer.countedLbp, closed.drawer.discrepancyLbp],
      ["100.00", "-15.00", "0", "-900000"],
    );
    assert.ok(closed.varianceApprovedBy, "the supervisor who typed the PIN is named");
    assert.notEqual(closed.varianceApprovedBy, "Karim Nassar");
  });

  test("the day's summary names its scope: this till, a location, the whole business", async () => {
    const karim = await tillAs(s.get(), "usr_manager");
    const till = ok(await karim.q("pos.reports.dailySummary", { date: "2026-12-16", registerId: "reg_front" }));
    assert.deepEqual(till.scope, { registerName: "Front Till", locationName: "Main Store" });
    const location = ok(await karim.q("pos.reports.dailySummary", { date: "2026-12-16", locationId: "loc_main" }));
    assert.deepEqual(location.scope, { registerName: null, locationName: "Main Store" });
    const whole = ok(await karim.q("pos.reports.dailySummary", { date: "2026-12-16" }));
    assert.deepEqual(whole.scope, { registerName: null, locationName: null });
    assert.equal((await karim.q("pos.reports.dailySummary", { date: "16/12/2026" })).code, "BAD_REQUEST");
    assert.equal((await karim.q("pos.reports.dailySummary", { date: "2026-12-16", locationId: "loc_cafe" })).code, "NOT_FOUND");
  });

  test("reports are refused to those who may not see them", async () => {
    const lina = await tillAs(s.get(), "usr_cashier");
    assert.equal((await lina.q("pos.reports.shiftClose", { shiftId: "shf_second" })).code, "FORBIDDEN");
    assert.equal((await lina.q("pos.reports.dailySummary", { date: "2026-12-16" })).code, "FORBIDDEN");
    assert.equal((await lina.q("pos.reports.cashierPerformance", { cashierId: "usr_cashier" })).code, "FORBIDDEN");
    const karim = await tillAs(s.get(), "usr_manager");
    assert.equal(ok(await karim.q("pos.reports.cashierPerformance", { cashierId: "usr_manager" })).cashierName, "Karim Nassar");
    assert.equal(
      (await karim.q("pos.reports.cashierPerformance", { cashierId: "usr_cashier" })).code,
      "FORBIDDEN",
      "others need pos.user.view",
    );
  });
});
