// Remote print jobs as a print station sees them: claim, render, report.
import assert from "node:assert/strict";
import { beforeEach, test } from "node:test";
import { control, mutate, query, signInCashier, useServer } from "./helpers.js";

const s = useServer();
beforeEach(async () => {
  await control(s.get(), "reset");
});

const data = (res: { body: any }) => res.body[0].result?.data.json;
const errorCode = (res: { body: any }) => res.body[0].error?.json.data.code;

test("the demo job is claimed once, rendered, and reported printed", async () => {
  const headers = await signInCashier(s.get());
  const job = data(await mutate(s.get(), ["pos.printJobs.claimNext"], [{ claimedBy: "term_front" }], headers));
  assert.deepEqual(job, { id: "pjob_demo_1", copies: 1, attempts: 1 });
  assert.equal(
    data(await mutate(s.get(), ["pos.printJobs.claimNext"], [{ claimedBy: "station" }], headers)),
    null,
    "a claimed job is not handed out twice",
  );

  const rendered = data(await query(s.get(), ["pos.printJobs.renderClaimed"], [{ jobId: job.id }], headers));
  assert.match(rendered.html, /Invoice INV-0001/);

  assert.deepEqual(data(await mutate(s.get(), ["pos.printJobs.reportPrinted"], [{ jobId: job.id, attempts: 1 }], headers)), {
    success: true,
  });
  const again = await mutate(s.get(), ["pos.printJobs.reportPrinted"], [{ jobId: job.id, attempts: 1 }], headers);
  assert.equal(errorCode(again), "CONFLICT", "a printed job cannot be reported twice");
});

test("reports naming a stale claim or an unknown job are refused; a failure is kept", async () => {
  const headers = await signInCashier(s.get());
  const job = data(await mutate(s.get(), ["pos.printJobs.claimNext"], [{ claimedBy: "term_front" }], headers));
  const cases: [string, unknown, string][] = [
    ["pos.printJobs.reportPrinted", { jobId: job.id, attempts: 7 }, "CONFLICT"],
    ["pos.printJobs.reportFailed", { jobId: "pjob_none", attempts: 1, error: "x" }, "NOT_FOUND"],
  ];
  for (const [name, input, code] of cases) assert.equal(errorCode(await mutate(s.get(), [name], [input], headers)), code, name);

  const failed = await mutate(s.get(), ["pos.printJobs.reportFailed"], [{ jobId: job.id, attempts: 1, error: "Paper out" }], headers);
  assert.deepEqual(data(failed), { success: true });
  const render = await query(s.get(), ["pos.printJobs.renderClaimed"], [{ jobId: job.id }], headers);
  assert.equal(errorCode(render), "CONFLICT", "a failed job is no longer claimed");
});

test("print jobs need a signed-in session", async () => {
  const res = await mutate(s.get(), ["pos.printJobs.claimNext"], [{ claimedBy: "station" }]);
  assert.equal(errorCode(res), "UNAUTHORIZED");
});
