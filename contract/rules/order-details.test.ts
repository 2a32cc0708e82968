import { describe, expect, it } from "vitest";
import {
  appAwaitingNumber,
  appNumberEntry,
  appsOnBar,
  customerPickerRefusal,
  customerSearchQuery,
  defaultOrderType,
  deliveryDetailsRefused,
  employeeOnEnter,
  employeeSaleRefusal,
  normaliseAppOrderNumber,
  offeredOrderTypes,
  orderTypeChoice,
  orderTypeForDigitKey,
} from "./order-details.js";

const modules =
  (...on: string[]) =>
  (id: string) =>
    on.includes(id);

describe("order types", () => {
  it("offers a type by its module and the business's list, keeping the order's own", () => {
    expect(offeredOrderTypes(modules(), null, null)).toEqual(["takeaway", "pickup", "online_order"]);
    expect(offeredOrderTypes(modules("restaurant", "delivery"), [], null)).toEqual([
      "dine_in",
      "takeaway",
      "delivery",
      "drive_thru",
      "pickup",
      "online_order",
    ]);
    // The demo business: restaurant and delivery on, four types listed.
    expect(offeredOrderTypes(modules("restaurant", "delivery"), ["takeaway", "dine_in", "delivery", "pickup"], null)).toEqual([
      "dine_in",
      "takeaway",
      "delivery",
      "pickup",
    ]);
    // Listed but its module is off: not offered, unless the order already has it.
    expect(offeredOrderTypes(modules(), ["takeaway", "dine_in"], null)).toEqual(["takeaway"]);
    expect(offeredOrderTypes(modules(), ["takeaway", "dine_in"], "dine_in")).toEqual(["takeaway", "dine_in"]);
  });

  it("starts a new order on the default when offered, else takeaway, else the first", () => {
    expect(defaultOrderType(["dine_in", "takeaway"], "dine_in")).toBe("dine_in");
    expect(defaultOrderType(["dine_in", "takeaway"], "delivery")).toBe("takeaway");
    expect(defaultOrderType(["dine_in", "pickup"], null)).toBe("dine_in");
    expect(defaultOrderType([], "takeaway")).toBeNull();
  });

  it("asks before changing the type of an order with items, and always asks dine in for its table", () => {
    expect(orderTypeChoice("dine_in", "takeaway", 2)).toBe("confirm");
    expect(orderTypeChoice("dine_in", "takeaway", 0)).toBe("change");
    expect(orderTypeChoice("takeaway", "takeaway", 3)).toBe("none");
    expect(orderTypeChoice("takeaway", "dine_in", 3)).toBe("pickTable");
    expect(orderTypeChoice("dine_in", "dine_in", 0)).toBe("pickTable");
  });

  it("picks the n-th type by the physical digit key, whatever the layout", () => {
    const offered = ["dine_in", "takeaway", "delivery"] as const;
    expect(orderTypeForDigitKey(offered, "Digit2")).toBe("takeaway");
    expect(orderTypeForDigitKey(offered, "Numpad3")).toBe("delivery");
    expect(orderTypeForDigitKey(offered, "Digit4")).toBeNull();
    expect(orderTypeForDigitKey(offered, "Digit0")).toBeNull();
    expect(orderTypeForDigitKey(offered, "KeyA")).toBeNull();
  });
});

describe("customer and employee", () => {
  it("searches customers only from two characters, trimmed", () => {
    expect([customerSearchQuery(""), customerSearchQuery(" n "), customerSearchQuery(" no "), customerSearchQuery("961")]).toEqual([
      null,
      null,
      "no",
      "961",
    ]);
  });

  it("refuses the events as the order and the business stand", () => {
    expect(customerPickerRefusal({ employeeId: "emp_1" }, true)).toBe("employeeSale");
    expect(customerPickerRefusal({ employeeId: null }, false)).toBe("noCustomerDirectory");
    expect(customerPickerRefusal({ employeeId: null }, true)).toBeNull();
    expect(employeeSaleRefusal({ employeeId: "emp_1", employeeName: "Hadi" }, true)).toEqual({ kind: "alreadySold", name: "Hadi" });
    expect(employeeSaleRefusal({ employeeId: "emp_1", employeeName: null }, false)).toEqual({ kind: "alreadySold", name: null });
    expect(employeeSaleRefusal({ employeeId: null, employeeName: null }, false)).toEqual({ kind: "turnedOff" });
    expect(employeeSaleRefusal({ employeeId: null, employeeName: null }, true)).toBeNull();
    expect([deliveryDetailsRefused("delivery"), deliveryDetailsRefused("takeaway"), deliveryDetailsRefused(null)]).toEqual([
      false,
      true,
      true,
    ]);
  });

  it("picks on Enter only one settled match", () => {
    expect(employeeOnEnter(["a"], true)).toBe("a");
    expect(employeeOnEnter(["a"], false)).toBeNull();
    expect(employeeOnEnter(["a", "b"], true)).toBeNull();
    expect(employeeOnEnter(undefined, true)).toBeNull();
  });
});

describe("a delivery app's order number", () => {
  it.each([
    ["  #  ab-12 ", "AB-12"],
    ["##7", "7"],
    ["w1  \t x.y_z/3", "W1 X.Y_Z/3"],
    ["طلب ١٢", "طلب ١٢"],
    ["a".repeat(40), "A".repeat(40)],
    ["", null],
    ["###", null],
    ["-12", null],
    ["12!", null],
    ["a".repeat(41), null],
  ])("reads %j as %j", (typed, kept) => {
    expect(normaliseAppOrderNumber(typed)).toBe(kept);
  });
});

describe("the app number dialog", () => {
  const without = { number: null, action: "without", ready: true, note: null };
  const saved = (number: string) => ({ number, action: "ringUp", ready: true, note: { kind: "savedAs", number } });
  const invalid = { number: null, action: "ringUp", ready: false, note: { kind: "invalid" } };
  it.each([
    ["#  ab 12", false, saved("AB 12")],
    ["AB 12", true, { number: "AB 12", action: "ringUp", ready: true, note: null }],
    // Blanks around the number are not a change worth telling.
    ["  W-7 ", true, { number: "W-7", action: "ringUp", ready: true, note: null }],
    ["w-7", true, saved("W-7")],
    ["", false, without],
    ["   ", false, without],
    ["", true, { number: null, action: "ringUp", ready: false, note: null }],
    ["#", false, invalid],
    ["ab!", true, invalid],
    ["-12", false, invalid],
    ["a".repeat(41), true, invalid],
  ])("reads %j (number required: %s)", (typed, required, entry) => {
    expect(appNumberEntry(typed, required)).toEqual(entry);
  });

  it("asks before payment only for a known app that needs its number and has none", () => {
    const apps = [
      { id: "dap_wasel", orderNumberRequired: true },
      { id: "dap_sahtein", orderNumberRequired: false },
    ];
    const ask = (deliveryAppId: string | null, appOrderNumber: string | null) =>
      appAwaitingNumber({ deliveryAppId, appOrderNumber }, apps)?.id ?? null;
    expect([ask("dap_wasel", null), ask("dap_wasel", "AB 12"), ask("dap_sahtein", null), ask("dap_gone", null), ask(null, null)]).toEqual([
      "dap_wasel",
      null,
      null,
      null,
      null,
    ]);
  });

  it("keeps the order's own app on the bar when the list no longer has it", () => {
    const apps = [{ id: "dap_wasel" }];
    expect(appsOnBar(apps, null)).toEqual(apps);
    expect(appsOnBar(apps, "dap_wasel")).toEqual(apps);
    expect(appsOnBar(apps, "dap_gone")).toEqual([{ id: "dap_wasel" }, { id: "dap_gone", unknown: true }]);
  });
});
