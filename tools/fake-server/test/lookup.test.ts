// What a scanned or typed code is, as `pos.lookupBarcode` answers: units,
// packs, deals, GS1 strings with their expiry, the scales' weight and price
// labels; and the code readings it rests on.
import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { demoCatalogue, demoScaleLabelFormats } from "../src/catalogue.js";
import { gs1Date, isValidGtin } from "../../../contract/rules/gs1.js";
import { withCheckDigit, printScaleLabel, readGs1, readScaleLabel, weightFromPrice } from "../src/codes.js";
import { control, mutate, query, useServer } from "./helpers.js";
import { ok, tillAs } from "./till-helpers.js";

const catalogue = demoCatalogue();
const canned = catalogue.products.find((p) => p.packs.length > 0)!;
const weighed = catalogue.products.find((p) => p.productType === "weighted")!;
const perishable = catalogue.products.find((p) => p.perishable)!;
const older = catalogue.products.find((p) => p.variants[0]!.extraBarcodes.length > 0)!;
const imported = catalogue.products.find((p) => p.variants[0]!.barcode?.length === 12)!;
const plu = weighed.variants[0]!.pluCode!;
const gtin = perishable.variants[0]!.barcode!.padStart(14, "0");
const gs = "\u001d";

describe("code readings", () => {
  test("GTIN check digits of real EAN-13, UPC-A and GTIN-14 codes", () => {
    const cases: [string, boolean][] = [
      ["4006381333931", true],
      ["4006381333932", false],
      ["036000291452", true],
      ["036000291453", false],
      ["10614141000415", true],
      ["12345", false],
      ["40063813339a1", false],
    ];
    for (const [code, valid] of cases) assert.equal(isValidGtin(code), valid, code);
  });

  test("GS1 strings, bracketed and raw, with the century and day-00 rules", () => {
    const today = new Date("2026-06-01T00:00:00Z");
    const cases: [string, { expiry: string | null; lot: string | null } | null][] = [
      ["(01)09501101530003(17)251231(10)AB1", { expiry: "2025-12-31", lot: "AB1" }],
      ["0109501101530003172512311" + "0AB1", { expiry: "2025-12-31", lot: "AB1" }],
      ["]d20109501101530003172512001" + "0AB1", { expiry: "2025-12-31", lot: "AB1" }],
      [`0109501101530003${gs}99XYZ${gs}10L7`, { expiry: null, lot: "L7" }],
      [`99XYZ${gs}0109501101530003`, null],
      ["(01)09501101530004(17)251231", null],
      ["(01)09501101530003(17)251331", null],
      ["5280000002319", null],
    ];
    for (const [text, expected] of cases) {
      const read = readGs1(text, today);
      assert.deepEqual(read && { expiry: read.expiry, lot: read.lot }, expected, JSON.stringify(text));
    }
    assert.equal(gs1Date("760101", today.getUTCFullYear()), "2076-01-01");
    assert.equal(gs1Date("770101", today.getUTCFullYear()), "1977-01-01");
    assert.equal(gs1Date("240229", today.getUTCFullYear()), "2024-02-29");
    assert.equal(gs1Date("250229", today.getUTCFullYear()), null);
  });

  test("scale labels: weight and price read back as printed; zeros and bad check digits are no label", () => {
    const [weight, price] = demoScaleLabelFormats;
    assert.deepEqual(readScaleLabel(printScaleLabel(weight!, "21", "1006", 1234), demoScaleLabelFormats), {
      itemCode: "01006",
      kind: "weight",
      value: "1.234",
    });
    assert.deepEqual(readScaleLabel(printScaleLabel(price!, "27", "42", 875), demoScaleLabelFormats), {
      itemCode: "00042",
      kind: "price",
      value: "8.75",
    });
    assert.equal(readScaleLabel(printScaleLabel(weight!, "21", "0", 500), demoScaleLabelFormats), null);
    const label = printScaleLabel(weight!, "20", "1006", 500);
    assert.equal(readScaleLabel(label.slice(0, 12) + String((Number(label[12]) + 1) % 10), demoScaleLabelFormats), null);
    assert.equal(weightFromPrice(875, 350), "2.500");
    assert.equal(weightFromPrice(875, 0), null);
  });
});

describe("pos.lookupBarcode", () => {
  const s = useServer();
  beforeEach(async () => {
    await control(s.get(), "reset");
  });

  test("answers each kind of code with what the till adds", async () => {
    const till = await tillAs(s.get(), "usr_cashier");
    const [weightFormat, priceFormat] = demoScaleLabelFormats;
    const unitPrice = weighed.variants[0]!.priceCents;
    const cases: [string, string, object, Record<string, unknown>][] = [
      ["EAN-13", canned.variants[0]!.barcode!, {}, { variantId: canned.variants[0]!.id, packConfigId: null }],
      ["UPC-A", imported.variants[0]!.barcode!, {}, { variantId: imported.variants[0]!.id }],
      ["SKU, with spaces around", ` ${canned.variants[0]!.sku} `, {}, { variantId: canned.variants[0]!.id }],
      ["older barcode", older.variants[0]!.extraBarcodes[0]!, {}, { variantId: older.variants[0]!.id }],
      ["pack barcode", canned.packs[0]!.barcode, {}, { packConfigId: canned.packs[0]!.packConfigId, packUnitsPerPack: 6 }],
      ["deal barcode", catalogue.deals[0]!.barcode, {}, { bundleId: catalogue.deals[0]!.id, variantId: null }],
      ["PLU", plu, {}, { variantId: weighed.variants[0]!.id, productType: "weighted", scaleLabel: null }],
      [
        "weight label",
        printScaleLabel(weightFormat!, "22", plu, 1500),
        { scaleLabels: true },
        { scaleLabel: { kind: "weight", value: "1.500", quantity: "1.500" }, priceUsd: (Math.round(unitPrice * 1.5) / 100).toFixed(2) },
      ],
      [
        "price label",
        printScaleLabel(priceFormat!, "28", plu, unitPrice * 2),
        { scaleLabels: true },
        { scaleLabel: { kind: "price", value: ((unitPrice * 2) / 100).toFixed(2), quantity: "2.000" } },
      ],
    ];
    for (const [what, sku, extra, expected] of cases) {
      const hit = ok(await till.q("pos.lookupBarcode", { sku, ...extra }), what);
      assert.ok(hit, what);
      for (const [key, value] of Object.entries(expected)) assert.deepEqual(hit[key], value, `${what}: ${key}`);
    }
  });

  test("a GS1 pack is found by its GTIN and marked expired by its date; the business decides whether that blocks it", async () => {
    const till = await tillAs(s.get(), "usr_cashier");
    // The server judges expiry by today's date, so the fresh pack expires a year from now.
    const nextYear = new Date(Date.now() + 365 * 86_400_000).toISOString().slice(0, 10);
    const yymmdd = nextYear.slice(2).replaceAll("-", "");
    const fresh = ok(await till.q("pos.lookupBarcode", { sku: `(01)${gtin}(17)${yymmdd}(10)LOT9` }));
    assert.deepEqual(fresh.gs1, { gtin, expiry: nextYear, lot: "LOT9", serial: null, expired: false, blocked: false });
    const stale = ok(await till.q("pos.lookupBarcode", { sku: `01${gtin}17200131${gs}10OLD` }));
    assert.deepEqual([stale.variantId, stale.gs1.expired, stale.gs1.blocked], [perishable.variants[0]!.id, true, false]);

    const signedIn = await mutate(
      s.get(),
      ["auth.webLogin"],
      [{ email: "maya@demo.tivra.test", password: "Demo-Owner-2026!", businessId: "biz_cafe" }],
    );
    const cafe = { authorization: `Bearer ${signedIn.body[0].result.data.json.accessToken}` };
    const bread = catalogue.products.find((p) => p.categoryKey === "bakery")!.variants[0]!;
    const inCafe = await query(s.get(), ["pos.lookupBarcode"], [{ sku: `01${bread.barcode!.padStart(14, "0")}17200131` }], cafe);
    assert.deepEqual(inCafe.body[0].result.data.json.gs1.blocked, true, "the café refuses expired packs");
  });

  test("finds nothing for unknown codes, an unknown GTIN in a GS1 string, or a scale label not asked for", async () => {
    const till = await tillAs(s.get(), "usr_cashier");
    const [weightFormat] = demoScaleLabelFormats;
    for (const sku of [
      "5280000999990",
      "9999",
      printScaleLabel(weightFormat!, "21", "99999", 1000),
      `(01)${withCheckDigit("0528009999999")}(17)301231`,
    ]) {
      assert.equal(ok(await till.q("pos.lookupBarcode", { sku, scaleLabels: true })), null, sku);
    }
    assert.equal(
      ok(await till.q("pos.lookupBarcode", { sku: printScaleLabel(weightFormat!, "21", plu, 1000) })),
      null,
      "the PLU field does not read scale labels",
    );
  });
});

describe("unknown codes", () => {
  const s = useServer();
  beforeEach(() => control(s.get(), "reset"));

  test("are recorded once per code; quick add is switched off; a code linked by a manager then scans as that product", async () => {
    const cashier = await tillAs(s.get(), "usr_cashier");
    const code = "5280000999990";
    assert.equal(ok(await cashier.m("pos.unknownScans.record", { code, registerId: "reg_front" })).recorded, true);
    assert.equal(ok(await cashier.m("pos.unknownScans.record", { code, registerId: "reg_front" })).recorded, false);
    assert.equal(ok(await cashier.q("pos.unknownScans.quickAddAvailable", { registerId: "reg_front" })).available, false);
    const refused = await cashier.m("pos.unknownScans.link", { code, variantId: canned.variants[0]!.id });
    assert.equal(refused.code, "FORBIDDEN", "a cashier cannot change the catalogue");

    const owner = await tillAs(s.get(), "usr_owner");
    ok(await owner.m("pos.unknownScans.link", { code, variantId: canned.variants[0]!.id }));
    assert.equal(ok(await cashier.q("pos.lookupBarcode", { sku: code })).variantId, canned.variants[0]!.id);
    await control(s.get(), "reset");
    const again = await tillAs(s.get(), "usr_cashier");
    assert.equal(ok(await again.q("pos.lookupBarcode", { sku: code })), null, "a reset forgets the link");
  });

  test("the shared catalogue suggests a name for codes the demo does not sell, and says which it could not check", async () => {
    const cashier = await tillAs(s.get(), "usr_cashier");
    const suggested = ["5012345678900", "7612345000015"];
    for (const sku of [...suggested, "4000000000006"]) assert.equal(ok(await cashier.q("pos.lookupBarcode", { sku })), null, sku);
    const answer = ok(await cashier.q("catalog.sharedCatalogue.suggest", { codes: [...suggested, "4000000000006"], live: true }));
    assert.equal(answer.enabled, true);
    assert.deepEqual(answer.unchecked, ["4000000000006"]);
    assert.deepEqual(
      answer.suggestions.map((s: { code: string }) => s.code),
      suggested,
    );
    const none = ok(await cashier.q("catalog.sharedCatalogue.suggest", { codes: ["5280000999990"], live: true }));
    assert.deepEqual([none.unchecked, none.suggestions], [[], []]);
  });
});
