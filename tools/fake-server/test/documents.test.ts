// Document delivery records, remote printing of a document, and the
// frame's order search and feedback form.
import assert from "node:assert/strict";
import { beforeEach, test } from "node:test";
import { control, demoTerminal, mutate, query, signInCashier, useServer } from "./helpers.js";

const s = useServer();
beforeEach(async () => {
  await control(s.get(), "reset");
});

const data = (res: { body: any }) => res.body[0].result?.data.json;
const errorCode = (res: { body: any }) => res.body[0].error?.json.data.code;
const invoice = { documentType: "sales_invoice", documentId: "inv_demo_1" };

async function signInOwner(): Promise<Record<string, string>> {
  const res = await mutate(s.get(), ["auth.posTerminalPinLogin"], [{ accountId: "usr_owner", pin: "4826" }], demoTerminal);
  return { ...demoTerminal, authorization: `Bearer ${res.body[0].result.data.json.accessToken}` };
}

test("records grade the summary; a retraction stops a record counting and cannot itself be retracted", async () => {
  const owner = await signInOwner();
  const record = (input: object) => mutate(s.get(), ["documents.recordDelivery"], [{ ...invoice, ...input }], owner);
  assert.equal(data(await record({ channel: "browser_print", verification: "attempted" })).verification, "attempted");
  const handed = data(await record({ channel: "hand_delivery", verification: "asserted", recipient: "Rania" }));
  const summary = async () =>
    data(
      await query(
        s.get(),
        ["documents.deliverySummaries"],
        [{ documentType: "sales_invoice", documentIds: ["inv_demo_1", "inv_x"] }],
        owner,
      ),
    );
  assert.deepEqual(await summary(), [
    { documentId: "inv_demo_1", verification: "asserted", count: 2 },
    { documentId: "inv_x", verification: "none", count: 0 },
  ]);

  const retraction = data(await mutate(s.get(), ["documents.reverseDelivery"], [{ id: handed.id, reason: "wrong customer" }], owner));
  assert.equal(retraction.reversesId, handed.id);
  assert.deepEqual((await summary())[0], { documentId: "inv_demo_1", verification: "attempted", count: 1 });
  const history = data(await query(s.get(), ["documents.listDeliveries"], [invoice], owner));
  assert.equal(history.length, 3, "a retracted record stays listed");
  assert.equal(history.find((r: { id: string }) => r.id === handed.id).reversed, true);

  for (const id of [handed.id, retraction.id]) {
    assert.equal(errorCode(await mutate(s.get(), ["documents.reverseDelivery"], [{ id, reason: "again" }], owner)), "CONFLICT");
  }
  assert.equal(errorCode(await mutate(s.get(), ["documents.reverseDelivery"], [{ id: handed.id, reason: "  " }], owner)), "BAD_REQUEST");
});

test("records are refused on a grade the channel does not carry, in the future, or by hand without the permission", async () => {
  const owner = await signInOwner();
  const cashier = await signInCashier(s.get());
  const cases: [Record<string, string>, object, string][] = [
    [owner, { channel: "whatsapp", verification: "confirmed" }, "BAD_REQUEST"],
    [owner, { channel: "email", verification: "asserted", occurredAt: new Date(Date.now() + 3_600_000) }, "BAD_REQUEST"],
    [cashier, { channel: "hand_delivery", verification: "asserted" }, "FORBIDDEN"],
  ];
  for (const [headers, input, code] of cases) {
    assert.equal(
      errorCode(await mutate(s.get(), ["documents.recordDelivery"], [{ ...invoice, ...input }], headers)),
      code,
      JSON.stringify(input),
    );
  }
  // The till records its own prints without the permission.
  const printed = await mutate(
    s.get(),
    ["documents.recordDelivery"],
    [{ ...invoice, channel: "thermal_print", verification: "confirmed" }],
    cashier,
  );
  assert.equal(data(printed).channel, "thermal_print");
});

test("remote printing: the invoice role has a station, each key queues one job, newest first", async () => {
  const owner = await signInOwner();
  assert.deepEqual(data(await query(s.get(), ["pos.printerConfig.resolveTarget"], [{ role: "invoice" }], owner)), {
    ok: true,
    terminalLabel: "Warehouse till",
    lastSeenAt: null,
  });
  assert.deepEqual(data(await query(s.get(), ["pos.printerConfig.resolveTarget"], [{ role: "label" }], owner)), { ok: false });

  const enqueue = (key: string) =>
    mutate(s.get(), ["pos.printJobs.enqueue"], [{ ...invoice, role: "invoice", locale: "en", idempotencyKey: key }], owner);
  const first = data(await enqueue("6f1c2d3e-4a5b-4c6d-8e7f-901234567890"));
  const again = data(await enqueue("6f1c2d3e-4a5b-4c6d-8e7f-901234567890"));
  const second = data(await enqueue("7a1c2d3e-4a5b-4c6d-8e7f-901234567890"));
  assert.equal(again.id, first.id, "a repeated key queues nothing new");
  assert.notEqual(second.id, first.id);
  const jobs = data(await query(s.get(), ["pos.printJobs.listForDocument"], [invoice], owner));
  assert.deepEqual(
    jobs.map((j: { id: string }) => j.id),
    [second.id, first.id, "pjob_demo_1"],
  );
  assert.ok(jobs.every((j: { status: string }) => j.status === "queued"));
});

test("the palette's order search and the feedback form", async () => {
  const headers = await signInCashier(s.get());
  const found = data(await query(s.get(), ["orders.getAll"], [{ search: "1017", limit: 5 }], headers));
  assert.deepEqual(
    found.items.map((o: { orderNumber: string }) => o.orderNumber),
    ["ORD-1017"],
  );
  const form = data(
    await mutate(
      s.get(),
      ["pos.feedback.start"],
      [
        {
          kind: "slowness",
          lang: "fr",
          appVersion: "0.4.9",
          platform: "desktop · Linux",
          userAgent: "test",
          path: "/sale",
        },
      ],
      headers,
    ),
  );
  const url = new URL(form.url);
  assert.equal(url.host, "feedback.tivra.app");
  assert.equal(url.searchParams.get("kind"), "slowness");
  assert.equal(errorCode(await query(s.get(), ["orders.getAll"], [{ search: "1" }])), "UNAUTHORIZED");
});
