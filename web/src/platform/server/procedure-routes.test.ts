import { describe, expect, it } from "vitest";
import {
  CACHED_PRINTER_CONFIG,
  HAND_BACK_TRIGGERS,
  LOCAL_CUSTOMER_READS,
  LOCAL_PROCEDURES,
  PARKING_PROCEDURES,
  SERVER_PRICED_PROCEDURES,
  TAKE_BACK_PROCEDURES,
} from "./offline-link";
import { COPY_KEEPING_PROCEDURES } from "./offline-link-shared";
import { proceduresRouted, routeOf } from "./procedure-routes";

// The link's routing as it was written out by hand, set by set, before the
// one table: each set drawn from the table must hold exactly these.
const BEFORE: [string, ReadonlySet<string>, string[]][] = [
  [
    "answered on the till",
    LOCAL_PROCEDURES,
    [
      "pos.lookupBarcode",
      "pos.cart.get",
      "pos.cart.addItem",
      "pos.cart.updateItem",
      "pos.cart.setItemNote",
      "pos.cart.removeItem",
      "pos.cart.removeItems",
      "pos.cart.clear",
      "pos.cart.setCustomer",
      "pos.cart.setDeliveryApp",
      "pos.cart.setDeliveryFee",
      "pos.cart.clearDeliveryFee",
      "pos.cart.setIdentity",
      "pos.cart.fire",
    ],
  ],
  [
    "parking",
    PARKING_PROCEDURES,
    [
      "pos.cart.hold",
      "pos.cart.setAside",
      "pos.cart.switchTo",
      "pos.cart.recall",
      "pos.cart.discardHeld",
      "pos.cart.listOpen",
      "pos.cart.listHeld",
    ],
  ],
  ["copy-keeping", COPY_KEEPING_PROCEDURES, ["pos.cart.hold", "pos.cart.setAside", "pos.cart.switchTo", "auth.logout", "pos.shifts.close"]],
  ["hand-back triggers", HAND_BACK_TRIGGERS, ["pos.cart.get", "pos.cart.listOpen", "pos.cart.listHeld"]],
  ["take-back", TAKE_BACK_PROCEDURES, ["pos.cart.updateItem", "pos.cart.removeItem", "pos.cart.removeItems", "pos.cart.clear"]],
  ["customer cache reads", LOCAL_CUSTOMER_READS, ["customer.search", "customer.addresses.list"]],
  [
    "server-priced",
    SERVER_PRICED_PROCEDURES,
    [
      "pos.cart.addBundle",
      "pos.cart.addSplit",
      "pos.cart.changePack",
      "pos.cart.updateItemModifiers",
      "pos.cart.setEmployee",
      "pos.cart.recordBillPrint",
      "pos.cart.retireSuperseded",
      "pos.cart.adoptBasket",
    ],
  ],
  ["printer assignments", proceduresRouted((r) => r.offline === "printers"), [CACHED_PRINTER_CONFIG]],
];

describe("the routing table", () => {
  it.each(BEFORE)("routes the %s procedures as before", (_name, drawn, members) => {
    expect([...drawn].sort()).toEqual([...members].sort());
  });

  it("sends what it does not name, and what it names for the server alone, to the server", () => {
    expect(routeOf("reports.daily")).toEqual({ offline: "server" });
    expect(routeOf("toString")).toEqual({ offline: "server" });
    expect(routeOf("catalog.list")).toEqual({ offline: "server" });
    expect(routeOf("pos.processPayment").offline).toBe("payment");
    expect(routeOf("pos.shifts.recordDrawerEvent").offline).toBe("drawer");
  });
});
