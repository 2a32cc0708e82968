// The recorded wire exchanges still hold: the server answers each recorded
// request as recorded, so the page's client tests that replay them test
// against the real wire and not against an old copy of it.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { test } from "node:test";
import { useServer } from "./helpers.js";
import { perform, prepare, scenarios, type WireExchange } from "./wire-replay.js";

const folder = new URL("../fixtures/wire/", import.meta.url);
const files = readdirSync(folder).filter((f) => f.endsWith(".json"));
const s = useServer();

test("every scenario has a recording and every recording a scenario", () => {
  assert.deepEqual(files.map((f) => f.replace(/\.json$/, "")).sort(), scenarios.map((x) => x.name).sort());
});

for (const file of files) {
  const exchange = JSON.parse(readFileSync(new URL(file, folder), "utf8")) as WireExchange;
  test(`replays ${exchange.name}`, async () => {
    await prepare(s.get(), exchange.setup);
    const answer = await perform(s.get(), exchange.request);
    assert.equal(answer.status, exchange.response.status);
    assert.deepEqual(answer.headers, exchange.response.headers);
    assert.deepEqual(answer.body, exchange.response.body);
  });
}
