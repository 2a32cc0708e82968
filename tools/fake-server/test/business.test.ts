// What a business set up for its tills (drawer policy, order types, quick
// notes, variance threshold, employees, zones, tables), and its customers
// with their addresses and ship-to locations.
import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { demoCatalogue } from "../src/catalogue.js";
import { control, mutate, useServer } from "./helpers.js";
import { ok, tillAs } from "./till-helpers.js";

describe("the business's till settings", () => {
  const s = useServer();
  beforeEach(async () => {
    await control(s.get(), "reset");
  });

  test("answer as the demo business set them, and as the café set its own", async () => {
    const till = await tillAs(s.get(), "usr_cashier");
    const market: [string, unknown][] = [
      ["business.drawerPolicy.get", { policy: "shared" }],
      ["business.orderTypes.get", { enabled: ["takeaway", "dine_in", "delivery", "pickup"], default: "takeaway" }],
      ["business.noteChips.get", { chips: null }],
      ["business.shiftVarianceApproval.get", { usd: "20.00" }],
      ["pos.employeeSales.config", { enabled: true }],
    ];
    for (const [name, expected] of market) assert.deepEqual(ok(await till.q(name)), expected, name);

    const signedIn = await mutate(
      s.get(),
      ["auth.webLogin"],
      [{ email: "maya@demo.tivra.test", password: "Demo-Owner-2026!", businessId: "biz_cafe" }],
    );
    const headers = { authorization: `Bearer ${signedIn.body[0].result.data.json.accessToken}` };
    const cafe = async (name: string) => {
      const res = await fetch(`${s.get().url}/trpc/${name}?batch=1&input=${encodeURIComponent("{}")}`, { headers });
      return (await res.json())[0].result.data.json;
    };
    assert.deepEqual(await cafe("business.drawerPolicy.get"), { policy: "per_person" });
    assert.deepEqual(await cafe("business.noteChips.get"), { chips: ["No sugar", "Extra hot", "Oat milk", "To go"] });
    const categories: string[] = await cafe("catalog.categories");
    assert.deepEqual(categories, ["Café", "Bakery"], "the café sells only its counter and the bakery");
    assert.deepEqual(await cafe("catalog.bundles.sellable"), []);
  });

  test("employees for employee sales, delivery zones in both currencies, tables with their open orders", async () => {
    const till = await tillAs(s.get(), "usr_cashier");
    const searches: [string, string[]][] = [
      ["", ["emp_lina", "emp_karim", "emp_hadi"]],
      ["sal", ["emp_hadi"]],
      ["e-002", ["emp_karim"]],
    ];
    for (const [search, ids] of searches) {
      assert.deepEqual(
        ok(await till.q("pos.employeeSales.employees", { search })).map((e: any) => e.id),
        ids,
        search,
      );
    }
    const zones = ok(await till.q("delivery.zones.list"));
    assert.deepEqual(zones[0], {
      id: "zon_hamra",
      name: "Hamra",
      deliveryFeeUsd: "2.00",
      deliveryFeeLbp: "179000",
      freeShippingThresholdUsd: "40.00",
      freeShippingThresholdLbp: "3580000",
      minOrderUsd: "10.00",
      minOrderLbp: "895000",
      estimatedMinutes: 30,
    });
    assert.deepEqual(ok(await till.q("restaurant.tables.areaList")), [
      { id: "area_inside", name: "Inside" },
      { id: "area_terrace", name: "Terrace" },
    ]);
    const variantId = demoCatalogue().products[0]!.variants[0]!.id;
    ok(await till.m("pos.cart.addItem", { registerId: "reg_front", variantId }));
    ok(await till.m("pos.cart.setIdentity", { registerId: "reg_front", orderType: "dine_in", tableId: "tbl_t2" }));
    const terrace = ok(await till.q("restaurant.tables.tableList", { areaId: "area_terrace" }));
    assert.deepEqual(terrace, [
      { id: "tbl_t1", name: "T1", hasOpenOrder: false },
      { id: "tbl_t2", name: "T2", hasOpenOrder: true },
    ]);
  });
});

describe("customers", () => {
  const s = useServer();
  beforeEach(async () => {
    await control(s.get(), "reset");
  });

  test("search by name, phone digits or e-mail; one customer by id", async () => {
    const till = await tillAs(s.get(), "usr_cashier");
    const cases: [string, string[]][] = [
      ["nour", ["cus_nour"]],
      ["71 234", ["cus_nour"]],
      ["cedarcatering", ["cus_cedar"]],
      ["zz", []],
    ];
    for (const [query, ids] of cases)
      assert.deepEqual(
        ok(await till.q("customer.search", { query, limit: 10 })).map((c: any) => c.id),
        ids,
        query,
      );
    assert.equal(ok(await till.q("customer.get", { id: "cus_cedar" })).customerType, "company");
    assert.equal((await till.q("customer.get", { id: "cus_none" })).code, "NOT_FOUND");
    const driver = await tillAs(s.get(), "usr_driver");
    assert.equal((await driver.q("customer.search", { query: "nour" })).code, "FORBIDDEN");
  });

  test("quick create checks the name and phone and refuses a phone another customer has", async () => {
    const till = await tillAs(s.get(), "usr_cashier");
    const created = ok(await till.m("customer.create", { name: "  Rima Haddad ", phone: "+961 3 111 222" }));
    assert.deepEqual([created.name, created.phone, created.customerType], ["Rima Haddad", "+9613111222", "individual"]);
    assert.deepEqual(
      ok(await till.q("customer.search", { query: "rima" })).map((c: any) => c.id),
      [created.id],
    );
    const cases: [object, string, string?][] = [
      [{ name: " ", phone: "+9613999888" }, "BAD_REQUEST"],
      [{ name: "Someone", phone: "call me" }, "BAD_REQUEST"],
      [{ name: "Someone", phone: "+9613999888", email: "not-an-email" }, "BAD_REQUEST"],
      [{ name: "Nour again", phone: "0096171234567" }, "CONFLICT", "CUSTOMER_PHONE_TAKEN"],
    ];
    for (const [input, code, domainCode] of cases) {
      const answer = await till.m("customer.create", input);
      assert.deepEqual([answer.code, answer.domainCode], [code, domainCode], JSON.stringify(input));
    }
  });

  test("addresses: the first is the default, one default at a time, deleting the default passes it on", async () => {
    const cashier = await tillAs(s.get(), "usr_cashier");
    const address = { customerId: "cus_georges", addressLine1: "Main Street 5", city: "Zahle" };
    assert.equal((await cashier.m("customer.addresses.add", address)).code, "FORBIDDEN", "adding an address is a manager's");
    const manager = await tillAs(s.get(), "usr_manager");
    const first = ok(await manager.m("customer.addresses.add", { ...address, label: " ", deliveryInstructions: "Blue gate" }));
    assert.deepEqual([first.isDefault, first.label, first.deliveryInstructions], [true, null, "Blue gate"]);
    const second = ok(await manager.m("customer.addresses.add", { ...address, addressLine1: "Park Road 9" }));
    assert.equal(second.isDefault, false);
    const swapped = ok(await manager.m("customer.addresses.setDefault", { customerId: "cus_georges", id: second.id }));
    assert.deepEqual(
      swapped.map((a: any) => [a.id, a.isDefault]),
      [
        [first.id, false],
        [second.id, true],
      ],
    );
    const left = ok(await manager.m("customer.addresses.delete", { customerId: "cus_georges", id: second.id }));
    assert.deepEqual(
      left.map((a: any) => [a.id, a.isDefault]),
      [[first.id, true]],
    );
    const updated = ok(await manager.m("customer.addresses.update", { ...address, id: first.id, city: "Zahlé" }));
    assert.equal(updated.city, "Zahlé");
    const refused: [string, object, string][] = [
      ["customer.addresses.add", { customerId: "cus_georges", addressLine1: " ", city: "Zahle" }, "BAD_REQUEST"],
      ["customer.addresses.delete", { customerId: "cus_georges", id: "adr_none" }, "NOT_FOUND"],
      ["customer.addresses.update", { ...address, customerId: "cus_nour", id: first.id }, "NOT_FOUND"],
    ];
    for (const [name, input, code] of refused) assert.equal((await manager.m(name, input)).code, code, name);
    assert.deepEqual(
      ok(await cashier.q("customer.addresses.list", { customerId: "cus_georges" })).map((a: any) => a.city),
      ["Zahlé"],
    );
  });

  test("the offline lists: every customer once across the pages, and the changes since a watermark", async () => {
    const till = await tillAs(s.get(), "usr_cashier");
    const seen: string[] = [];
    const credit = new Map<string, unknown>();
    let cursor: string | undefined;
    let pages = 0;
    do {
      const page = ok(await till.q("customer.offline.page", cursor === undefined ? { limit: 100 } : { limit: 100, cursor }));
      seen.push(...page.items.map((c: any) => c.id));
      for (const c of page.items) credit.set(c.id, [c.balanceUsd, c.creditLimitUsd, c.creditHold]);
      cursor = page.nextCursor ?? undefined;
      pages++;
    } while (cursor !== undefined);
    assert.equal(new Set(seen).size, seen.length, "no customer twice");
    assert.ok(seen.length > 300 && seen.includes("cus_nour"), `${seen.length} customers`);
    assert.equal(pages, Math.ceil(seen.length / 100));
    // What each owes goes with them, so that the till can tell it offline.
    assert.deepEqual(
      ["cus_fouad", "cus_hala", "cus_nour"].map((id) => credit.get(id)),
      [
        ["180.00", "500.00", true],
        ["20.00", "25.00", false],
        ["0.00", null, false],
      ],
    );

    const { serverTime: watermark } = ok(
      await till.q("customer.offline.changesSince", { since: new Date().toISOString(), watermarkOnly: true }),
    );
    const quiet = ok(await till.q("customer.offline.changesSince", { since: watermark }));
    assert.deepEqual([quiet.items, quiet.truncated], [[], false]);
    const manager = await tillAs(s.get(), "usr_manager");
    ok(await manager.m("customer.addresses.add", { customerId: "cus_georges", addressLine1: "Main Street 5", city: "Zahle" }));
    const changed = ok(await till.q("customer.offline.changesSince", { since: watermark }));
    assert.deepEqual(
      changed.items.map((c: any) => [c.id, c.addresses.length]),
      [["cus_georges", 1]],
    );
    assert.ok(changed.serverTime >= watermark);
    const everyone = ok(await till.q("customer.offline.changesSince", { since: "2000-01-01T00:00:00Z" }));
    assert.equal(everyone.truncated, true, "more changes than one answer holds");

    const driver = await tillAs(s.get(), "usr_driver");
    assert.equal((await driver.q("customer.offline.page", {})).code, "FORBIDDEN");
    assert.equal((await till.q("customer.offline.changesSince", { since: "yesterday" })).code, "BAD_REQUEST");
  });

  test("a company's ship-to locations", async () => {
    const till = await tillAs(s.get(), "usr_cashier");
    assert.deepEqual(
      ok(await till.q("customer.locations.list", { customerId: "cus_cedar" })).map((l: any) => [l.id, l.isDefault]),
      [
        ["loc_cedar_kitchen", true],
        ["loc_cedar_jounieh", false],
      ],
    );
    assert.deepEqual(ok(await till.q("customer.locations.list", { customerId: "cus_nour" })), []);
  });
});
