// The back-office frame's counts: who may read them, the module they need,
// and the control API's counts and modules in place of the business's own.
import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { control, query, signInAs as signInOn, useServer } from "./helpers.js";

const s = useServer();
const signInAs = (accountId: string, pin: string) => signInOn(s.get(), accountId, pin);
beforeEach(async () => {
  await control(s.get(), "reset");
});

const COUNTS = ["inventory.shortfalls.openCount", "accounting.postingFailures.count"];

async function counts(headers: Record<string, string>): Promise<unknown[]> {
  const res = await query(s.get(), COUNTS, [undefined, undefined], headers);
  return (res.body as any[]).map((answer) => answer.result?.data.json.count ?? answer.error.json.data.code);
}

describe("the back office's tab counts", () => {
  test("are the owner's to read, posting failures only with the accounting module", async () => {
    const owner = await signInAs("usr_owner", "4826");
    assert.deepEqual(await counts(owner), [4, "FORBIDDEN"]);
    await control(s.get(), "modules", { modules: ["pos-core", "accounting"] });
    assert.deepEqual(await counts(owner), [4, 1]);
    const enabled = await query(s.get(), ["module.enabled"], [undefined], owner);
    assert.deepEqual((enabled.body as any[])[0].result.data.json, ["pos-core", "accounting"]);
  });

  test("answer the control API's counts until a reset", async () => {
    const owner = await signInAs("usr_owner", "4826");
    await control(s.get(), "modules", { modules: ["accounting"] });
    await control(s.get(), "back-office-counts", { openShortfalls: 120 });
    assert.deepEqual(await counts(owner), [120, 1]);
    await control(s.get(), "reset");
    assert.deepEqual(await counts(await signInAs("usr_owner", "4826")), [4, "FORBIDDEN"]);
  });

  test("are refused to a person without the pages' permissions", async () => {
    await control(s.get(), "modules", { modules: ["accounting"] });
    assert.deepEqual(await counts(await signInAs("usr_shifts", "8153")), ["FORBIDDEN", "FORBIDDEN"]);
  });
});
