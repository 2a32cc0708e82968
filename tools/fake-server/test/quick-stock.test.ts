// The till's quick count and quick waste on the stand-in: a count is kept for
// review and sets the stock the catalogue shows, waste takes its quantity off
// it, the control API refuses the waste of one product, and each is only for
// the people and places it belongs to.
import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { control, mutate, query, signInAs, signInCashier, useServer } from "./helpers.js";

const s = useServer();
beforeEach(async () => {
  await control(s.get(), "reset");
});

type Answer = { ok: true; value: any } | { ok: false; code: string; message: string };

async function call(kind: "query" | "mutation", headers: Record<string, string>, name: string, input: unknown): Promise<Answer> {
  const res = await (kind === "query" ? query(s.get(), [name], [input], headers) : mutate(s.get(), [name], [input], headers));
  const [answer] = res.body as any[];
  if (answer.result) return { ok: true, value: answer.result.data.json };
  return { ok: false, code: answer.error.json.data.code, message: answer.error.json.message };
}

const owner = () => signInAs(s.get(), "usr_owner", "4826");

/** Two products of the demo that track stock, with the stock the catalogue shows for each. */
async function trackedVariants(headers: Record<string, string>) {
  const page = await call("query", headers, "catalog.list", { paging: "keyset", limit: 50, includeStock: true, status: "active" });
  assert.ok(page.ok);
  const variants = page.value.items.filter((p: any) => p.stockTracking === "tracked" && !p.sellsFromRecipe).map((p: any) => p.variants[0]);
  assert.ok(variants.length >= 2);
  return variants.slice(0, 2) as { id: string; sku: string; availableStock: number }[];
}

async function shownStock(headers: Record<string, string>, variantId: string): Promise<number> {
  const page = await call("query", headers, "catalog.list", { paging: "keyset", limit: 50, includeStock: true, status: "active" });
  assert.ok(page.ok);
  return page.value.items.flatMap((p: any) => p.variants).find((v: any) => v.id === variantId).availableStock;
}

describe("the register's location", () => {
  test("is the register's, named by the location", async () => {
    const headers = await owner();
    const register = await call("query", headers, "pos.register.get", { id: "reg_front" });
    assert.deepEqual(register.ok && register.value.locationId, "loc_main");
    assert.deepEqual(await call("query", headers, "advancedInventory.location.get", { id: "loc_main" }), {
      ok: true,
      value: { id: "loc_main", name: "Main Store" },
    });
    const other = await call("query", headers, "pos.register.get", { id: "reg_cafe" });
    assert.equal(!other.ok && other.code, "NOT_FOUND");
  });
});

describe("a quick count", () => {
  test("is kept for review with its variances and sets the stock the catalogue shows", async () => {
    const headers = await owner();
    const [a, b] = await trackedVariants(headers);
    const stock = await call("query", headers, "inventory.getVariantStockAtLocation", { variantId: a!.id, locationId: "loc_main" });
    assert.deepEqual(stock, { ok: true, value: { quantity: String(a!.availableStock) } });
    const items = [
      { variantId: a!.id, countedQuantity: "1.5" },
      { variantId: b!.id, countedQuantity: String(b!.availableStock) },
    ];
    const made = await call("mutation", headers, "advancedInventory.cycleCount.createQuickCount", {
      locationId: "loc_main",
      registerId: "reg_front",
      items,
    });
    assert.ok(made.ok);
    assert.equal(await shownStock(headers, a!.id), 1.5);
    const history = await call("query", headers, "advancedInventory.cycleCount.listWithItems", {
      scope: "partial",
      locationId: "loc_main",
      limit: 20,
    });
    assert.ok(history.ok);
    const [count] = history.value;
    assert.equal(count.status, "pending_review");
    assert.equal(count.createdBy, "usr_owner");
    assert.deepEqual(
      count.items.map((i: any) => [i.sku, i.countedQuantity, i.variance]),
      [
        [a!.sku, "1.5", String(1.5 - a!.availableStock)],
        [b!.sku, String(b!.availableStock), "0"],
      ],
    );
  });

  test("is refused to a cashier, at another register's location, and with a product twice", async () => {
    const headers = await owner();
    const [a] = await trackedVariants(headers);
    const count = (h: Record<string, string>, input: object) =>
      call("mutation", h, "advancedInventory.cycleCount.createQuickCount", {
        locationId: "loc_main",
        registerId: "reg_front",
        items: [{ variantId: a!.id, countedQuantity: "2" }],
        ...input,
      });
    const cases: [Record<string, string>, object, string][] = [
      [await signInCashier(s.get()), {}, "FORBIDDEN"],
      [headers, { registerId: "reg_back" }, "BAD_REQUEST"],
      [
        headers,
        {
          items: [
            { variantId: a!.id, countedQuantity: "2" },
            { variantId: a!.id, countedQuantity: "3" },
          ],
        },
        "BAD_REQUEST",
      ],
    ];
    for (const [h, input, code] of cases) {
      const answer = await count(h, input);
      assert.equal(!answer.ok && answer.code, code, JSON.stringify(input));
    }
    assert.equal(await shownStock(headers, a!.id), a!.availableStock, "nothing refused changed the stock");
  });
});

describe("waste", () => {
  test("takes its quantity off the stock; a refused product is refused in the control API's words and changes nothing", async () => {
    const headers = await owner();
    const [a, b] = await trackedVariants(headers);
    const record = (variantId: string, quantity: string) =>
      call("mutation", headers, "production.waste.record", { variantId, quantity, reason: "damaged", locationId: "loc_main" });
    await control(s.get(), "waste-refusal", { variantId: b!.id, message: "This batch is under review." });
    assert.ok((await record(a!.id, "0.25")).ok);
    assert.equal(await shownStock(headers, a!.id), a!.availableStock - 0.25);
    assert.deepEqual(await record(b!.id, "1"), { ok: false, code: "BAD_REQUEST", message: "This batch is under review." });
    assert.equal(await shownStock(headers, b!.id), b!.availableStock);
    assert.equal((await record(a!.id, "0")).ok, false, "nothing is thrown away");
    await control(s.get(), "reset");
    assert.equal(await shownStock(await owner(), a!.id), a!.availableStock, "a reset puts the stock back");
  });
});
