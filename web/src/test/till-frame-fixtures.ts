// What the tests of the till's frame share: the demo cashier, a shift of the
// front register, an empty cart, and a stand-in server answering the calls
// the frame makes (each call recorded with its input; any procedure can be
// answered otherwise by name).
import type { Cart, OpenOrderSummary, Shift } from "../../../contract/server";
import type { ServerClient } from "../platform/server/client";

export const lina = {
  id: "usr_cashier",
  email: "lina@demo.test",
  name: "Lina Saad",
  role: "cashier",
  roleName: "Cashier",
  permissions: ["pos.menu.sell", "pos.sale.create"],
  vertical: null,
};

export const shiftOf = (cashierId: string): Shift => ({
  id: "shf_1",
  registerId: "reg_front",
  openedBy: cashierId,
  cashierId,
  openedByName: "Karim Nassar",
  openedAt: new Date("2026-12-15T08:00:00Z"),
  openingCash: "150.00",
});

export const emptyCart = { cartId: "cart_1", items: [], totalUsd: "0.00", totalLbp: "0", exchangeRateUsdToLbp: 89500 } as unknown as Cart;

/** A stand-in answer to one procedure. */
export type Handler = (input: never) => Promise<unknown>;

export function fakeTillServer(overrides: Partial<Record<string, Handler>> = {}) {
  const log: { name: string; input: unknown }[] = [];
  const calls: string[] = [];
  const call = (name: string, fallback: () => unknown) => async (input: never) => {
    log.push({ name, input });
    calls.push(name);
    const answer = overrides[name];
    return answer ? answer(input) : fallback();
  };
  const server = {
    pos: {
      shifts: {
        getCurrent: { query: call("pos.shifts.getCurrent", () => shiftOf(lina.id)) },
        open: { mutate: call("pos.shifts.open", () => ({ id: "shf_1" })) },
        floatCheck: { query: call("pos.shifts.floatCheck", () => null) },
        recordFloat: {
          mutate: call("pos.shifts.recordFloat", () => ({ amount: "20.00", amountUsd: "20.00", transferNumber: "CT-00001" })),
        },
      },
      returns: { getPending: { query: call("pos.returns.getPending", () => null) } },
      register: {
        list: { query: call("pos.register.list", () => [{ id: "reg_front", name: "Front Till", status: "active", locationName: "" }]) },
      },
      cart: {
        get: { query: call("pos.cart.get", () => emptyCart) },
        listOpen: { query: call("pos.cart.listOpen", () => [] as OpenOrderSummary[]) },
        setAside: { mutate: call("pos.cart.setAside", () => ({ setAside: true })) },
        hold: { mutate: call("pos.cart.hold", () => ({ success: true })) },
        clear: { mutate: call("pos.cart.clear", () => emptyCart) },
      },
    },
    business: { drawerPolicy: { get: { query: call("business.drawerPolicy.get", () => ({ policy: "shared" })) } } },
  };
  return {
    server: server as unknown as ServerClient,
    /** The names of the calls made, in order: one list that grows as they come. */
    calls,
    named: (name: string) => log.filter((entry) => entry.name === name),
  };
}
