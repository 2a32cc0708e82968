// The demo catalogue: what a shop would recognise (counts, departments,
// three real names each, valid codes, every code leading to its product),
// the same on every run, and its listing, images and growth knob over the wire;
// the cost of a variant's stock.
import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { codesOnPack, demoCatalogue, demoCatalogueSize } from "../src/catalogue.js";
import { lookupCode } from "../src/catalogue-view.js";
import { isValidGtin } from "../../../contract/rules/gs1.js";
import { demoFixtures } from "../src/fixtures.js";
import { control, useServer } from "./helpers.js";
import { ok, tillAs } from "./till-helpers.js";

const arabic = /[\u0600-\u06ff]/;
const shop = demoFixtures.businesses[0]!.till;

describe("the demo catalogue", () => {
  const catalogue = demoCatalogue();

  test("holds 2,000 products across every department, with weighed goods, sizes, options, packs and deals", () => {
    assert.equal(catalogue.products.length, demoCatalogueSize);
    const departments = new Set(catalogue.products.map((p) => p.categoryKey));
    assert.deepEqual([...departments].sort(), catalogue.categories.map((c) => c.key).sort());
    const count = (pick: (p: (typeof catalogue.products)[number]) => boolean) => catalogue.products.filter(pick).length;
    assert.ok(count((p) => p.productType === "weighted") >= 150, "goods sold by weight");
    assert.ok(count((p) => p.variants.length > 1) >= 5, "products in sizes");
    assert.ok(count((p) => p.optionGroupKeys.length > 0) >= 5, "products with options");
    assert.ok(count((p) => p.packs.length > 0) >= 10, "drinks by the pack");
    assert.ok(count((p) => p.variants.some((v) => v.barcode?.length === 12)) >= 300, "imported goods with a UPC-A");
    assert.ok(count((p) => p.variants.some((v) => (v.stock ?? 1) === 0)) > 0, "some shelves are empty");
    assert.equal(catalogue.deals.length, 3);
    assert.ok(catalogue.deals.some((d) => d.slots.length === 0) && catalogue.deals.some((d) => d.slots.length > 0));
  });

  test("names every product in English, French and Arabic, each name its own", () => {
    for (const p of catalogue.products) {
      assert.ok(p.en && p.fr && p.ar, p.id);
      assert.match(p.ar, arabic, `${p.id} has an Arabic name in Arabic script`);
      assert.doesNotMatch(p.en, arabic, p.id);
      assert.doesNotMatch(p.fr, arabic, p.id);
    }
    assert.equal(new Set(catalogue.products.map((p) => p.en)).size, catalogue.products.length, "no two products share a name");
    assert.equal(new Set(catalogue.products.map((p) => p.ar)).size, catalogue.products.length);
  });

  test("prints valid check digits on every barcode, and no code names two things", () => {
    const seen = new Map<string, string>();
    for (const p of catalogue.products) {
      for (const { code, kind } of codesOnPack(p)) {
        if (["ean-13", "upc-a", "pack", "scale-weight", "scale-price"].includes(kind))
          assert.ok(isValidGtin(code), `${p.id} ${kind} ${code}`);
        const owner = seen.get(code);
        assert.ok(owner === undefined || owner === p.id, `${code} is on ${owner} and ${p.id}`);
        seen.set(code, p.id);
      }
    }
    for (const deal of catalogue.deals) assert.ok(isValidGtin(deal.barcode), deal.id);
  });

  test("finds every product by every code on its pack: SKU, barcode, PLU, older barcode, pack, GS1 string and scale labels", () => {
    const today = new Date("2026-06-01T12:00:00Z");
    for (const p of catalogue.products) {
      for (const { code, variantId, kind } of codesOnPack(p)) {
        const hit = lookupCode(catalogue, shop, code, true, today);
        assert.equal(hit?.variantId, variantId, `${kind} ${code} of ${p.id}`);
        if (kind === "pack") assert.ok(hit?.packConfigId, code);
        if (kind === "gs1") assert.deepEqual([hit?.gs1?.expiry, hit?.gs1?.expired], ["2030-12-31", false], code);
        if (kind.startsWith("scale")) assert.ok(hit?.scaleLabel, code);
      }
    }
  });

  test("is the same on every build, and a larger one begins with the smaller", () => {
    const p = catalogue.byId.get("prd_00500")!;
    assert.deepEqual(
      [p.en, p.fr, p.ar, p.variants[0]!.sku, p.variants[0]!.barcode, p.variants[0]!.priceCents],
      [
        "Espresso beans family size 500 g",
        "Café espresso en grains format familial 500 g",
        "بن إسبريسو حجم عائلي 500 غ",
        "COF-00500",
        "5280000005006",
        899,
      ],
    );
    const larger = demoCatalogue(5000);
    assert.equal(larger.products.length, 5000);
    assert.deepEqual(larger.products.slice(0, demoCatalogueSize), catalogue.products);
    assert.ok(larger.products.slice(demoCatalogueSize).every((q) => q.en.includes("multipack") || !catalogue.byId.has(q.id)));
  });
});

describe("the catalogue over the wire", () => {
  const s = useServer();
  beforeEach(async () => {
    await control(s.get(), "reset");
  });

  test("keyset pages walk the whole catalogue once, in name order, and the total counts it", async () => {
    const till = await tillAs(s.get(), "usr_cashier");
    const ids: string[] = [];
    let cursor: string | null = null;
    let names: string[] = [];
    do {
      const page: any = ok(await till.q("catalog.list", { paging: "keyset", limit: 500, status: "active", cursor }));
      assert.equal(page.total, demoCatalogueSize);
      ids.push(...page.items.map((p: any) => p.id));
      names = names.concat(page.items.map((p: any) => p.name));
      cursor = page.nextCursor;
    } while (cursor);
    assert.equal(ids.length, demoCatalogueSize);
    assert.equal(new Set(ids).size, demoCatalogueSize);
    const folded = names.map((n) =>
      n
        .normalize("NFD")
        .replace(/[\u0300-\u036f]/g, "")
        .toLowerCase(),
    );
    assert.deepEqual(folded, [...folded].sort());
  });

  test("searches in the three languages and by code, filters by category and stock, and refuses a cursor it never gave", async () => {
    const till = await tillAs(s.get(), "usr_cashier");
    const list = async (input: object) => ok(await till.q("catalog.list", { limit: 100, ...input }));
    const cases: [object, (p: any) => boolean][] = [
      [{ search: "labneh" }, (p) => p.name.startsWith("Labneh")],
      [{ search: "LABNÉ" }, (p) => p.nameFr.startsWith("Labné")],
      [{ search: "لبنة" }, (p) => p.nameAr.includes("لبنة")],
      [{ search: "cof-00500" }, (p) => p.id === "prd_00500"],
      [{ search: "5280000005006" }, (p) => p.id === "prd_00500"],
      [{ category: "Roastery" }, (p) => p.category === "Roastery"],
    ];
    for (const [input, fits] of cases) {
      const page = await list(input);
      assert.ok(page.items.length > 0 && page.items.every(fits), JSON.stringify(input));
    }
    const stocked = await list({ onlyInStock: true, limit: 500 });
    const all = await list({ limit: 500 });
    assert.ok(stocked.total < all.total);
    const refused = await till.q("catalog.list", { cursor: "not-a-cursor" });
    assert.equal(refused.code, "BAD_REQUEST");
  });

  test("serves each product's picture at the address its record gives", async () => {
    const till = await tillAs(s.get(), "usr_cashier");
    const product = ok(await till.q("catalog.get", { idOrSlug: "prd_00020" }));
    const res = await fetch(product.images[0].url);
    assert.equal(res.status, 200);
    assert.match(res.headers.get("content-type") ?? "", /^image\/svg\+xml/);
    assert.match(await res.text(), /<svg[^>]*>.*<\/svg>$/s);
    assert.equal((await fetch(`${s.get().url}/images/products/prd_99999.svg`)).status, 404);
    assert.equal((await till.q("catalog.get", { idOrSlug: "prd_99999" })).code, "NOT_FOUND");
  });

  test("the knob grows the catalogue to 50,000 products and a reset brings back 2,000", async () => {
    const grown = (await control(s.get(), "catalogue", { size: 50_000 })) as { catalogueSize: number };
    assert.equal(grown.catalogueSize, 50_000);
    const till = await tillAs(s.get(), "usr_cashier");
    assert.equal(ok(await till.q("catalog.list", { limit: 1 })).total, 50_000);
    await control(s.get(), "reset");
    const again = await tillAs(s.get(), "usr_cashier");
    assert.equal(ok(await again.q("catalog.list", { limit: 1 })).total, demoCatalogueSize);
    await assert.rejects(control(s.get(), "catalogue", { size: 60_000 }), /answered 400/);
  });

  test("a dish made to a recipe answers its ingredients and servings; other products are made with nothing", async () => {
    const till = await tillAs(s.get(), "usr_cashier");
    const find = async (search: string) => ok(await till.q("catalog.list", { search, limit: 1 })).items[0];
    const croissant = await find("Cheese croissant");
    const made = ok(await till.q("production.bom.getProductComposition", { productId: croissant.id }));
    assert.deepEqual(made.ingredients[1], { variantId: "ing_akkawi_cheese", name: "Akkawi cheese", quantity: 40, uom: "g" });
    assert.equal(made.availableServings, 12);
    const espresso = await find("Espresso");
    assert.deepEqual(ok(await till.q("production.bom.getProductComposition", { productId: espresso.id })), {
      ingredients: [],
      availableServings: null,
    });
    assert.equal((await till.q("production.bom.getProductComposition", { productId: "prd_99999" })).code, "NOT_FOUND");
  });

  test("pins need the catalogue permission; the business's pins come back in pinning order", async () => {
    const cashier = await tillAs(s.get(), "usr_cashier");
    assert.equal((await cashier.m("catalog.setPinned", { productId: "prd_00004", pinned: true })).code, "FORBIDDEN");
    const owner = await tillAs(s.get(), "usr_owner");
    ok(await owner.m("catalog.setPinned", { productId: "prd_00004", pinned: true }));
    ok(await owner.m("catalog.setPinned", { productId: "prd_00001", pinned: false }));
    assert.deepEqual(ok(await cashier.q("catalog.pinnedIds")), ["prd_00003", "prd_00016", "prd_00004"]);
  });

  test("changes since a watermark: everything before the catalogue was built (truncated), nothing after", async () => {
    const till = await tillAs(s.get(), "usr_cashier");
    const before = ok(await till.q("catalog.changesSince", { since: "2020-01-01T00:00:00Z" }));
    assert.equal(before.truncated, true);
    const after = ok(await till.q("catalog.changesSince", { since: before.serverTime }));
    assert.deepEqual([after.items.length, after.truncated], [0, false]);
    assert.equal((await till.q("catalog.changesSince", { since: "yesterday" })).code, "BAD_REQUEST");
  });

  test("the sale snapshot carries the catalogue's units, packs, options, tax classes and scale labels, and answers notModified to its own fingerprint", async () => {
    const catalogue = demoCatalogue();
    const till = await tillAs(s.get(), "usr_cashier");
    const snapshot = ok(await till.q("pos.offline.snapshot"));
    const variants = catalogue.products.flatMap((p) => p.variants);
    assert.equal(snapshot.version, 3);
    assert.equal(snapshot.sellingUnits.length, variants.length);
    assert.equal(Object.keys(snapshot.taxClasses).length, variants.length);
    assert.deepEqual(
      snapshot.packs.map((p: any) => p.barcode).sort(),
      catalogue.products.flatMap((p) => p.packs.map((k) => k.barcode)).sort(),
    );
    const withOptions = catalogue.products.filter((p) => p.optionGroupKeys.length > 0);
    assert.deepEqual([...new Set(snapshot.modifierGroups.map((g: any) => g.productId))].sort(), withOptions.map((p) => p.id).sort());
    assert.equal(snapshot.scaleLabels.length, 2);
    assert.deepEqual(ok(await till.q("pos.offline.snapshot", { ifNoneMatch: snapshot.fingerprint })), { notModified: true });
    await control(s.get(), "catalogue", { size: 2500 });
    const grown = ok(await till.q("pos.offline.snapshot", { ifNoneMatch: snapshot.fingerprint }));
    assert.notEqual(grown.fingerprint, snapshot.fingerprint);
  });
});

describe("catalog.variantCost", () => {
  const s = useServer();
  beforeEach(() => control(s.get(), "reset"));

  test("answers the stock's cost to those who may see costs, in each of its cases", async () => {
    const owner = await tillAs(s.get(), "usr_owner");
    const products = demoCatalogue().products;
    // The demo costs go by the product's number: every fifth is partly costed, every seventh not at all.
    const pick = (wanted: (n: number) => boolean) =>
      products.find((p) => wanted(Number(p.id.slice("prd_".length))) && (p.variants[0]!.stock ?? 0) > 1)!;
    const costOf = async (product: (typeof products)[number]) =>
      ok(await owner.q("catalog.variantCost", { variantId: product.variants[0]!.id }));
    const full = await costOf(pick((n) => n % 5 !== 0 && n % 7 !== 0));
    assert.equal(full.fullyCosted, true);
    assert.ok(full.floorUnitCostUsd > 0 && full.unitsCosted === full.unitsOnHand);
    const partly = await costOf(pick((n) => n % 5 === 0 && n % 7 !== 0));
    assert.ok(!partly.fullyCosted && partly.unitsCosted < partly.unitsOnHand && partly.floorUnitCostUsd > 0);
    assert.equal((await costOf(pick((n) => n % 7 === 0))).floorUnitCostUsd, null);
    const cashier = await tillAs(s.get(), "usr_cashier");
    const variantId = products[0]!.variants[0]!.id;
    assert.equal((await cashier.q("catalog.variantCost", { variantId })).code, "FORBIDDEN");
    assert.equal((await owner.q("catalog.variantCost", { variantId: "var_none" })).code, "NOT_FOUND");
  });
});
