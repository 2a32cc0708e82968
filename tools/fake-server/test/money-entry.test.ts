// What the back office's money entry pieces read from the stand-in: the
// boxes (retired ones only when asked), the payment terms, the supplier and
// customer searches with their status, and the catalogue's entry search.
import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { control, query, signInAs as signInOn, useServer } from "./helpers.js";

const s = useServer();
const signInAs = (accountId: string, pin: string) => signInOn(s.get(), accountId, pin);
beforeEach(async () => {
  await control(s.get(), "reset");
});

async function ask(headers: Record<string, string>, name: string, input?: unknown): Promise<any> {
  const res = await query(s.get(), [name], [input], headers);
  const [answer] = res.body as any[];
  return answer.result ? answer.result.data.json : { refused: answer.error.json.data.code };
}

const ids = (rows: { id: string }[]) => rows.map((r) => r.id);

describe("the boxes", () => {
  test("leave out retired boxes unless asked, filter by standing, and are the accounting readers' only", async () => {
    const owner = await signInAs("usr_owner", "4826");
    const live = await ask(owner, "treasury.list");
    assert.ok(live.length >= 6);
    assert.ok(!ids(live).includes("box_petty_usd"));
    assert.deepEqual(new Set(live.map((b: any) => `${b.kind}:${b.currency}`)).size, 6, "each kind in both currencies");
    const all = await ask(owner, "treasury.list", { includeDeleted: true });
    assert.ok(ids(all).includes("box_petty_usd"));
    assert.equal(all.find((b: any) => b.id === "box_petty_usd").isActive, false);
    assert.deepEqual(await ask(owner, "treasury.list", { includeDeleted: true, isActive: false }).then(ids), ["box_petty_usd"]);
    assert.deepEqual(await ask(await signInAs("usr_shifts", "8153"), "treasury.list"), { refused: "FORBIDDEN" });
  });
});

describe("the payment terms", () => {
  test("are the business's terms with one default", async () => {
    const terms = await ask(await signInAs("usr_owner", "4826"), "accounting.paymentTerms.list");
    assert.deepEqual(
      terms.map((t: any) => [t.name, t.days]),
      [
        ["Net 15", 15],
        ["Net 30", 30],
        ["Net 60", 60],
      ],
    );
    assert.deepEqual(
      terms.filter((t: any) => t.isDefault).map((t: any) => t.id),
      ["term_net30"],
    );
  });
});

describe("the party searches", () => {
  test("find suppliers by name without accents, contact or phone digits, active ones unless told otherwise", async () => {
    const owner = await signInAs("usr_owner", "4826");
    const cases: [unknown, string[]][] = [
      [{ query: "marche" }, ["sup_marche_frais"]],
      [{ query: "ELISE" }, ["sup_boulangerie"]],
      [{ query: "543 2" }, ["sup_bekaa_dairy"]],
      [{ query: "زيتون" }, ["sup_dar_alzaytoun"]],
      [{ query: "sidon" }, []],
      [{ query: "sidon", status: "all" }, ["sup_sidon_sweets"]],
      [{ query: "sidon", status: "inactive" }, ["sup_sidon_sweets"]],
      [{ query: "a", limit: 2 }, ["sup_bekaa_dairy", "sup_boulangerie"]],
    ];
    for (const [input, expected] of cases) {
      assert.deepEqual(ids(await ask(owner, "suppliers.search", input)), expected, JSON.stringify(input));
    }
    assert.deepEqual(await ask(await signInAs("usr_shifts", "8153"), "suppliers.search", { query: "bekaa" }), { refused: "FORBIDDEN" });
  });

  test("take the customers' status: every demo customer is active", async () => {
    const owner = await signInAs("usr_owner", "4826");
    const active = await ask(owner, "customer.search", { query: "", limit: 50 });
    assert.ok(active.length > 0);
    assert.deepEqual(await ask(owner, "customer.search", { query: "", limit: 50, status: "all" }), active);
    assert.deepEqual(await ask(owner, "customer.search", { query: "", limit: 50, status: "inactive" }), []);
  });
});

describe("the catalogue's entry search", () => {
  test("answers one hit per variant, named by its options, up to the limit, and nothing for an empty query", async () => {
    const owner = await signInAs("usr_owner", "4826");
    const americano = await ask(owner, "catalog.entrySearch", { query: "CAF-00005" });
    assert.deepEqual(
      americano.map((hit: any) => hit.sku),
      ["CAF-00005-S", "CAF-00005-M", "CAF-00005-L"],
    );
    assert.ok(americano.every((hit: any) => hit.productName === "Americano" && hit.variantName !== null));
    assert.equal(americano[0].basePriceUsd, americano[0].priceUsd);
    const cheese = await ask(owner, "catalog.entrySearch", { query: "fromage akkawi", limit: 2 });
    assert.equal(cheese.length, 2);
    assert.equal(cheese[0].variantName, null);
    assert.match(cheese[0].priceUsd, /^\d+\.\d{2}$/);
    assert.deepEqual(await ask(owner, "catalog.entrySearch", { query: "  " }), []);
  });
});
