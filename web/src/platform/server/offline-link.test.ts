import { describe, expect, it, vi, type Mock } from "vitest";
import { createTRPCUntypedClient, TRPCClientError, type TRPCLink } from "@trpc/client";
import type { AnyTRPCRouter } from "@trpc/server";
import { observable } from "@trpc/server/observable";
import { i18n } from "../i18n";
import type { LocalCart } from "../../domain/offline/records";
import { OfflineRefusal } from "../../domain/offline/refusal-code";
import { refusalText } from "./till-refusals";
import { TillRuleError } from "../../../../contract/rules/errors";
import { toServerCallError } from "../../domain/lib/call-error";
import type { ConnectivityStatus } from "../../domain/lib/connectivity";
import {
  createOfflineLink,
  HAND_BACK_TRIED,
  type CachedCustomerRecord,
  type LinkListEntry,
  type OfflineLinkDeps,
  type RecallMode,
} from "./offline-link";

const QUERIES = new Set([
  "pos.cart.get",
  "pos.cart.listOpen",
  "pos.cart.listHeld",
  "pos.lookupBarcode",
  "customer.search",
  "customer.addresses.list",
  "pos.printerConfig.get",
  "reports.daily",
]);

interface Sent {
  path: string;
  input: Record<string, unknown>;
}

function basketOf(lines: { itemId: string; quantity: number; firedQuantity?: number }[], cartId = "basket-1"): LocalCart {
  return {
    cartId,
    businessId: "biz_1",
    registerId: "reg_1",
    cashierId: "usr_1",
    customerId: null,
    deliveryFeeUsd: 0,
    exchangeRateUsdToLbp: null,
    lines: lines.map((line) => ({ variantId: `v-${line.itemId}`, ...line })) as unknown as LocalCart["lines"],
    updatedAt: 1000,
    dirty: true,
  };
}

function entry(cartId: string, openedAt: number, heldAt: number | null = null): LinkListEntry {
  return { cartId, openedAt, heldAt, isCurrent: false };
}

type ServerAnswer = (path: string, input: Record<string, unknown>) => unknown;

/** The link between a client and a stand-in server, over a till whose state the test sets. */
function till(setUp: { status?: ConnectivityStatus; unsent?: boolean; durable?: boolean; server?: ServerAnswer } = {}) {
  const world = {
    status: setUp.status ?? ("connected" as ConnectivityStatus),
    unsent: setUp.unsent ?? false,
    durable: setUp.durable ?? true,
    handBackDue: false,
    basket: basketOf([{ itemId: "line-1", quantity: 2 }]),
    parked: new Map<string, LocalCart>(),
    heldCopies: [] as LinkListEntry[],
    openLocal: [] as LinkListEntry[],
    customers: [] as CachedCustomerRecord[],
    printerConfig: null as unknown,
    meta: { businessId: "biz_1", syncedAt: 1_700_000_000_000 } as { businessId: string; syncedAt: number } | null,
    user: { id: "usr_1", name: "Rana" } as { id: string; name: string } | null,
    permissions: new Set(["pos.customer.view"]),
    sent: [] as Sent[],
    server: setUp.server ?? ((path: string) => ({ from: "server", path })),
  };
  const local = (path: string) => ({ from: "till", path });
  const basket = {
    unsentBasket: vi.fn(async () => world.unsent),
    parkedHere: vi.fn(async () => world.parked.size > 0),
    parkedOrder: vi.fn(async (_call: unknown, cartId: string) => world.parked.get(cartId) ?? null),
    handBackIsPending: vi.fn(async () => world.handBackDue),
    handBackPending: vi.fn(async () => {
      world.handBackDue = false;
    }),
    current: vi.fn(async () => world.basket),
    deleteBasket: vi.fn(async () => {
      world.unsent = false;
    }),
    mirrorServerCart: vi.fn(async (_call: unknown, _cart: unknown): Promise<void> => undefined),
    keepServerTicketNumber: vi.fn(async () => undefined),
    paymentHandBack: vi.fn(async () => ({ basket: { lines: world.basket.lines }, sourceCart: { cartId: "server-cart" } })),
    markPaymentSent: vi.fn(async (_call: unknown, clientRequestId: string) => clientRequestId),
    paymentInDoubt: vi.fn(async (): Promise<string | null> => null),
    dropPaidBasket: vi.fn(async () => false),
    adoptionInput: vi.fn(async (b: LocalCart) => ({ cartId: b.cartId, lines: b.lines })),
    afterAdoption: vi.fn(async () => {
      world.unsent = false;
      return true;
    }),
    runLocalCartProcedure: vi.fn(async (path: string) => local(path)),
    cartView: vi.fn(async () => local("cartView")),
    parkBasket: vi.fn(async (_call: unknown, _name: string, options: { emptyIsError: boolean }) => {
      if (world.basket.lines.length === 0) {
        if (options.emptyIsError) throw new Error(refusalText("offlineNothingToHold"));
        return null;
      }
      world.parked.set(world.basket.cartId, world.basket);
      world.basket = basketOf([], "fresh");
      return [...world.parked.keys()].at(-1)!;
    }),
    recallParked: vi.fn(async (_call: unknown, _name: string, cartId: string, _mode: RecallMode) => {
      const cart = world.parked.get(cartId) ?? null;
      world.parked.delete(cartId);
      if (cart) world.basket = cart;
      return cart;
    }),
    discardParked: vi.fn(async (_call: unknown, cartId: string) => world.parked.delete(cartId)),
    forgetParked: vi.fn(async (_call: unknown, cartId: string) => {
      world.parked.delete(cartId);
    }),
    listOpenLocal: vi.fn(async () => world.openLocal),
    listHeldLocal: vi.fn(async () => world.openLocal),
    keepHeldCopy: vi.fn(async () => undefined),
    dropHeldCopy: vi.fn(async () => undefined),
    refreshHeldCopies: vi.fn(async () => undefined),
    heldCopiesForLists: vi.fn(async () => world.heldCopies),
    recallHeldCopy: vi.fn(async () => null as LocalCart | null),
  };
  const selling = {
    ringOfflineSale: vi.fn(async () => local("pos.processPayment")),
    recordDrawerEventOffline: vi.fn(async () => local("pos.shifts.recordDrawerEvent")),
    fireOffline: vi.fn(async () => local("pos.cart.fire")),
  };
  const customers = {
    meta: vi.fn(async () => world.meta),
    search: vi.fn(async ({ search, limit }: { business: string; search: string; limit: number }) => ({
      items: world.customers.filter((c) => c.name.toLowerCase().includes(search.toLowerCase())).slice(0, limit),
    })),
    get: vi.fn(async (_business: string, id: string) => world.customers.find((c) => c.id === id) ?? null),
  };
  const deps: OfflineLinkDeps = {
    now: () => 5000,
    connectivityStatus: () => world.status,
    till: () => ({ businessId: "biz_1", registerId: "reg_1", user: world.user }),
    hasPermission: (key) => world.permissions.has(key),
    isDurable: async () => world.durable,
    saleContext: vi.fn(async () => ({ businessId: "biz_1" }) as never),
    lookupLocally: vi.fn(async () => local("pos.lookupBarcode")),
    basket,
    selling,
    customers,
    cachedPrinterConfig: vi.fn(async () => world.printerConfig),
    translate: i18n.getFixedT("en", "pos"),
    refusalShown: vi.fn(),
    reportRefusal: vi.fn(),
  };
  const serverLink: TRPCLink<AnyTRPCRouter> =
    () =>
    ({ op }) =>
      observable((observer) => {
        const input = (op.input ?? {}) as Record<string, unknown>;
        world.sent.push({ path: op.path, input });
        Promise.resolve()
          .then(() => world.server(op.path, input))
          .then(
            (data) => {
              observer.next({ result: { type: "data", data } });
              observer.complete();
            },
            (error: Error) => observer.error(TRPCClientError.from(error)),
          );
      });
  const client = createTRPCUntypedClient<AnyTRPCRouter>({ links: [createOfflineLink(deps), serverLink] });
  const call = (path: string, input: Record<string, unknown> = {}, context: Record<string, unknown> = {}) =>
    QUERIES.has(path) ? client.query(path, input, { context }) : client.mutation(path, input, { context });
  return { world, deps, basket, selling, customers, call };
}

async function outcome(promise: Promise<unknown>): Promise<string> {
  try {
    const answer = (await promise) as { from?: string };
    return answer?.from === "till" ? "local" : "sent";
  } catch (error) {
    return `refused: ${toServerCallError(error).message}`;
  }
}

const needsTheServer = `refused: ${refusalText("needsTheServerOffline")}`;
const bundleRefusal = `refused: ${refusalText("refuseAddbundle")}`;

describe("which calls the till answers, sends or refuses", () => {
  // path, reachable, unsent basket → outcome
  it.each([
    ["pos.cart.addItem", true, false, "sent"],
    ["pos.cart.addItem", true, true, "local"],
    ["pos.cart.addItem", false, false, "local"],
    ["pos.cart.get", false, false, "local"],
    ["pos.cart.fire", false, false, "local"],
    ["pos.cart.fire", true, true, "local"],
    ["pos.cart.addBundle", true, false, "sent"],
    ["pos.cart.addBundle", true, true, bundleRefusal],
    ["pos.cart.addBundle", false, false, bundleRefusal],
    ["pos.cart.changePack", false, false, `refused: ${refusalText("refuseChangepack")}`],
    ["pos.cart.adoptBasket", false, false, `refused: ${refusalText("refuseAdoptbasket")}`],
    ["reports.daily", true, true, "sent"],
    ["reports.daily", false, false, needsTheServer],
    ["pos.processPayment", true, false, "sent"],
    ["pos.processPayment", false, false, "local"],
    ["pos.lookupBarcode", true, true, "sent"],
    ["pos.lookupBarcode", false, false, "local"],
    ["pos.shifts.recordDrawerEvent", true, true, "sent"],
    ["pos.shifts.recordDrawerEvent", false, false, "local"],
  ] as const)("%s, reachable %s, unsent basket %s: %s", async (path, reachable, unsent, expected) => {
    const t = till({ status: reachable ? "connected" : "disconnected", unsent });
    expect(await outcome(t.call(path, { variantId: "v-1" }))).toBe(expected);
  });

  it("marks the needs-the-server refusal never sent and made locally, and reports it once as a till refusal", async () => {
    const t = till({ status: "disconnected" });
    const failure = toServerCallError(await t.call("reports.daily").catch((e: unknown) => e));
    expect(failure).toMatchObject({ local: true, neverSent: true });
    expect(t.deps.reportRefusal).toHaveBeenCalledWith({
      sentence: refusalText("needsTheServerOffline"),
      procedure: "reports.daily",
      type: "query",
      reachable: false,
      status: "disconnected",
    });
    expect(t.deps.refusalShown).toHaveBeenCalledWith(refusalText("needsTheServerOffline"));
    expect(t.world.sent).toEqual([]);
  });

  it("shows a refusal in the cashier's language and remembers that text for the toasts", async () => {
    const t = till({ status: "disconnected" });
    t.deps.translate = i18n.getFixedT("fr", "pos");
    t.basket.parkBasket.mockRejectedValueOnce(new Error(refusalText("offlineParkedLimit")));
    const failure = toServerCallError(await t.call("pos.cart.hold").catch((e: unknown) => e));
    const french = i18n.t("offlineRefusal.offlineParkedLimit", { ns: "pos", lng: "fr", max: 10 });
    expect(failure.message).toBe(french);
    expect(failure.message).toContain("10");
    expect(t.deps.refusalShown).toHaveBeenCalledWith(french);
    expect(t.deps.reportRefusal).toHaveBeenCalledWith(expect.objectContaining({ sentence: refusalText("offlineParkedLimit") }));
  });

  it("shows a sale the tax rules cannot price in the cashier's words and reports the developer's cause", async () => {
    const t = till({ status: "disconnected" });
    t.deps.translate = i18n.getFixedT("ar", "pos");
    const cause = new TillRuleError("tax.error.noRate", { taxClass: "STANDARD", jurisdiction: "LB", date: "2026-12-17" });
    t.selling.ringOfflineSale.mockRejectedValueOnce(new Error(refusalText("offlineTaxNotWorkedOut"), { cause }));
    const failure = toServerCallError(await t.call("pos.processPayment").catch((e: unknown) => e));
    expect(failure.message).toBe(i18n.t("offlineRefusal.offlineTaxNotWorkedOut", { ns: "pos", lng: "ar" }));
    expect(failure.message).not.toMatch(/STANDARD|VAT/);
    expect(t.deps.reportRefusal).toHaveBeenCalledWith(
      expect.objectContaining({
        sentence: refusalText("offlineTaxNotWorkedOut"),
        cause: "No effective VAT rate for tax class 'STANDARD' in jurisdiction 'LB' as of 2026-12-17",
      }),
    );
  });

  it("shows a refusal the sale raised by its code in the cashier's words, with its values, and reports its sentence alone", async () => {
    const t = till({ status: "disconnected" });
    t.deps.translate = i18n.getFixedT("fr", "pos");
    t.selling.ringOfflineSale.mockRejectedValueOnce(new OfflineRefusal("serverLinesMax", { max: "500", count: "501" }));
    const failure = toServerCallError(await t.call("pos.processPayment").catch((e: unknown) => e));
    expect(failure.message).toBe(i18n.t("offlineRefusal.serverLinesMax", { ns: "pos", lng: "fr", max: "500", count: "501" }));
    const report = (t.deps.reportRefusal as Mock).mock.calls[0]?.[0] as Record<string, unknown>;
    expect(report).toMatchObject({ sentence: refusalText("serverLinesMax", { max: "500", count: "501" }) });
    expect(report).not.toHaveProperty("cause");
  });

  it("passes the server's own errors on as they came, neither reworded nor reported", async () => {
    const t = till({
      server: () => {
        throw new Error("Permission 'pos.cart.edit' required");
      },
    });
    expect(await outcome(t.call("pos.cart.addItem"))).toBe("refused: Permission 'pos.cart.edit' required");
    expect(t.deps.reportRefusal).not.toHaveBeenCalled();
  });

  it("refuses a basket change on a device that cannot keep it, and sends it while the server answers", async () => {
    const offline = till({ status: "disconnected", durable: false });
    expect(await outcome(offline.call("pos.cart.addItem"))).toBe(`refused: ${refusalText("notDurableOffline")}`);
    const online = till({ unsent: true, durable: false });
    expect(await outcome(online.call("pos.cart.addItem"))).toBe("sent");
  });

  it("refuses to build an order offline before the prices are on the till", async () => {
    const t = till({ status: "disconnected" });
    vi.mocked(t.deps.saleContext).mockResolvedValueOnce(null);
    expect(await outcome(t.call("pos.cart.addItem"))).toBe(`refused: ${refusalText("offlinePricesNotReady")}`);
  });

  it("sends a call without a signed-in person while reachable, and refuses it offline as never sent", async () => {
    const t = till({ unsent: true });
    t.world.user = null;
    expect(await outcome(t.call("pos.cart.addItem"))).toBe("sent");
    t.world.status = "disconnected";
    const failure = toServerCallError(await t.call("pos.cart.addItem").catch((e: unknown) => e));
    expect(failure).toMatchObject({ message: refusalText("needsTheServerOffline"), neverSent: true });
  });
});

describe("online with the server answering", () => {
  it("reads the basket only for the calls it can change: a receipt or a report goes straight on", async () => {
    const t = till({ unsent: true });
    expect(await outcome(t.call("pos.receipt", { transactionId: "txn_1" }))).toBe("sent");
    expect(await outcome(t.call("reports.daily"))).toBe("sent");
    expect(t.basket.unsentBasket).not.toHaveBeenCalled();
    expect(await outcome(t.call("pos.cart.addItem"))).toBe("local");
    expect(t.basket.unsentBasket).toHaveBeenCalledOnce();
  });

  it("takes a payment with the unsent basket attached, then deletes the local basket", async () => {
    const t = till({ unsent: true });
    await t.call("pos.processPayment", { registerId: "reg_1", paymentMethod: "cash" });
    expect(t.world.sent).toEqual([
      {
        path: "pos.processPayment",
        input: {
          registerId: "reg_1",
          paymentMethod: "cash",
          basket: { lines: t.world.basket.lines },
          sourceCart: { cartId: "server-cart" },
        },
      },
    ]);
    expect(t.basket.deleteBasket).toHaveBeenCalledOnce();
  });

  it("keeps the local basket when the payment fails at the server", async () => {
    const t = till({
      unsent: true,
      server: () => {
        throw new Error("Card declined");
      },
    });
    expect(await outcome(t.call("pos.processPayment", { paymentMethod: "card" }))).toBe("refused: Card declined");
    expect(t.basket.deleteBasket).not.toHaveBeenCalled();
  });

  it("mirrors the server's cart and keeps the server's kitchen ticket number", async () => {
    const t = till({ server: (path) => (path === "pos.cart.fire" ? { ticketNumber: 41 } : { cartId: "server-cart", items: [] }) });
    await t.call("pos.cart.get");
    await t.call("pos.cart.fire");
    expect(t.basket.mirrorServerCart).toHaveBeenCalledWith(expect.objectContaining({ registerId: "reg_1" }), {
      cartId: "server-cart",
      items: [],
    });
    expect(t.basket.keepServerTicketNumber).toHaveBeenCalledWith(expect.anything(), 41);
  });

  it("answers a cart read before its copy is kept, and reads the basket for the next cart call only once the copies are in", async () => {
    const t = till({ server: (path, input) => (path === "pos.cart.get" ? { cartId: `server-${String(input.n)}` } : { from: "server" }) });
    const order: string[] = [];
    let release = () => {};
    const held = new Promise<void>((resolve) => {
      release = resolve;
    });
    t.basket.mirrorServerCart.mockImplementation(async (_call: unknown, cart: unknown) => {
      if ((cart as { cartId: string }).cartId === "server-1") await held;
      order.push(`copy ${(cart as { cartId: string }).cartId}`);
    });
    t.basket.unsentBasket.mockImplementation(async () => {
      order.push("basket read");
      return false;
    });
    expect(await t.call("pos.cart.get", { n: 1 })).toEqual({ cartId: "server-1" });
    const second = t.call("pos.cart.get", { n: 2 });
    const change = t.call("pos.cart.updateItem", { itemId: "line-1", quantity: 3 });
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(order).toEqual(["basket read"]);
    release();
    await Promise.all([second, change]);
    await t.call("pos.cart.fire");
    expect(order).toEqual(["basket read", "copy server-1", "basket read", "basket read", "copy server-2", "basket read"]);
  });

  it("reports superseded carts before the server lists them, once, and fails the call when that report fails", async () => {
    const t = till();
    t.world.handBackDue = true;
    await t.call("pos.cart.listOpen");
    expect(t.basket.handBackPending).toHaveBeenCalledOnce();
    expect(t.world.sent.map((s) => s.path)).toEqual(["pos.cart.listOpen"]);

    t.world.handBackDue = true;
    t.basket.handBackPending.mockRejectedValueOnce(new Error("The server could not be reached."));
    expect(await outcome(t.call("pos.cart.get"))).toMatch(/could not be reached/);
  });

  it("answers a scanned code from the till first when asked, and asks the server for a code the till does not know", async () => {
    const t = till();
    expect(await outcome(t.call("pos.lookupBarcode", { sku: "123" }, { localFirst: true }))).toBe("local");
    expect(t.deps.lookupLocally).toHaveBeenCalledWith(expect.anything(), { sku: "123", scaleLabels: false });
    vi.mocked(t.deps.lookupLocally).mockResolvedValueOnce(null);
    expect(await outcome(t.call("pos.lookupBarcode", { sku: "999" }, { localFirst: true }))).toBe("sent");
    vi.mocked(t.deps.lookupLocally).mockRejectedValueOnce(new Error("database is locked"));
    expect(await outcome(t.call("pos.lookupBarcode", { sku: "999" }, { localFirst: true }))).toBe("sent");
  });

  it("asks for the held order's copy on hold and sign-out, keeps it, and leaves it out of the answer", async () => {
    const t = till({ server: () => ({ success: true, heldCopy: { cart: {}, heldAt: 1 } }) });
    expect(await t.call("pos.cart.hold", { registerId: "reg_1" })).toEqual({ success: true });
    expect(await t.call("auth.logout")).toEqual({ success: true });
    expect(t.world.sent.map((s) => s.input.keepCopy)).toEqual([true, true]);
    expect(t.basket.keepHeldCopy).toHaveBeenCalledTimes(2);
  });

  it("sends sign-out unchanged on a device without a durable store", async () => {
    const t = till({ durable: false });
    await t.call("auth.logout");
    expect(t.world.sent).toEqual([{ path: "auth.logout", input: {} }]);
  });
});

describe("taking back what the kitchen has", () => {
  it("hands the unsent basket to the server first, and sends the change once the server adopted it", async () => {
    const t = till({ unsent: true });
    t.world.basket = basketOf([{ itemId: "line-1", quantity: 2, firedQuantity: 2 }]);
    await t.call("pos.cart.updateItem", { registerId: "reg_1", itemId: "line-1", quantity: 1 });
    expect(t.world.sent.map((s) => s.path)).toEqual(["pos.cart.adoptBasket", "pos.cart.updateItem"]);
    expect(t.world.sent[0]!.input).toEqual({ registerId: "reg_1", cartId: "basket-1", lines: t.world.basket.lines });
    expect(t.basket.runLocalCartProcedure).not.toHaveBeenCalled();
  });

  it("answers on the till, once, when the server does not adopt the basket", async () => {
    const t = till({ unsent: true });
    t.world.basket = basketOf([{ itemId: "line-1", quantity: 2, firedQuantity: 2 }]);
    t.basket.afterAdoption.mockResolvedValueOnce(false);
    t.basket.runLocalCartProcedure.mockRejectedValueOnce(new Error(refusalText("offlineFiredTakeBack")));
    expect(await outcome(t.call("pos.cart.removeItem", { itemId: "line-1" }))).toBe(`refused: ${refusalText("offlineFiredTakeBack")}`);
    expect(t.world.sent.map((s) => s.path)).toEqual(["pos.cart.adoptBasket"]);
  });

  it.each<[string, string, Record<string, unknown>, Record<string, unknown>]>([
    ["a quantity still above what was fired", "pos.cart.updateItem", { itemId: "line-1", quantity: 2 }, {}],
    ["a line never fired", "pos.cart.removeItem", { itemId: "line-2" }, {}],
    ["another register's cart", "pos.cart.clear", { registerId: "reg_9" }, {}],
    ["a call already flagged", "pos.cart.clear", {}, { [HAND_BACK_TRIED]: true }],
  ])("leaves %s on the till", async (_what, path, input, context) => {
    const t = till({ unsent: true });
    t.world.basket = basketOf([
      { itemId: "line-1", quantity: 3, firedQuantity: 1 },
      { itemId: "line-2", quantity: 1 },
    ]);
    expect(await outcome(t.call(path, input, context))).toBe("local");
    expect(t.world.sent).toEqual([]);
  });

  it("holds every other cart and payment call until the hand-back is over", async () => {
    let adopt!: (cart: unknown) => void;
    const t = till({
      unsent: true,
      server: (path) => (path === "pos.cart.adoptBasket" ? new Promise((resolve) => (adopt = resolve)) : { from: "server", path }),
    });
    t.world.basket = basketOf([{ itemId: "line-1", quantity: 1, firedQuantity: 1 }]);
    const takeBack = t.call("pos.cart.removeItem", { itemId: "line-1" });
    await vi.waitFor(() => expect(t.world.sent).toHaveLength(1));
    const added = t.call("pos.cart.addItem", { variantId: "v-9" });
    const report = t.call("reports.daily");
    await expect(report).resolves.toEqual({ from: "server", path: "reports.daily" });
    expect(t.basket.runLocalCartProcedure).not.toHaveBeenCalled();
    expect(t.world.sent.map((s) => s.path)).toEqual(["pos.cart.adoptBasket", "reports.daily"]);

    adopt({ cartId: "basket-1", items: [] });
    await takeBack;
    // Adopted: the basket is the server's again, so the waiting call goes there too.
    expect(await outcome(added)).toBe("sent");
    expect(t.world.sent.map((s) => s.path)).toEqual(["pos.cart.adoptBasket", "reports.daily", "pos.cart.removeItem", "pos.cart.addItem"]);
  });
});

describe("parking", () => {
  it("parks the basket on the till offline: hold answers its id, set aside says whether anything was parked", async () => {
    const t = till({ status: "disconnected" });
    expect(await t.call("pos.cart.setAside")).toEqual({ setAside: true, cartId: "basket-1" });
    expect(await t.call("pos.cart.setAside")).toEqual({ setAside: false });
    expect(await outcome(t.call("pos.cart.hold"))).toBe(`refused: ${refusalText("offlineNothingToHold")}`);
  });

  it("refuses parking offline on a device without a durable store, as never sent", async () => {
    const t = till({ status: "disconnected", durable: false });
    const failure = toServerCallError(await t.call("pos.cart.hold").catch((e: unknown) => e));
    expect(failure).toMatchObject({ message: refusalText("notDurableOffline"), neverSent: true });
  });

  it("recalls a parked order online only once the server's cart is empty, and then replaces the basket", async () => {
    const busy = till({ server: () => ({ items: [{ itemId: "x" }] }) });
    busy.world.parked.set("parked-1", basketOf([{ itemId: "p", quantity: 1 }], "parked-1"));
    expect(await outcome(busy.call("pos.cart.recall", { cartId: "parked-1" }))).toBe(`refused: ${refusalText("offlineRecallBusy")}`);
    expect(busy.basket.recallParked).not.toHaveBeenCalled();

    const free = till({ server: () => ({ items: [] }) });
    free.world.parked.set("parked-1", basketOf([{ itemId: "p", quantity: 1 }], "parked-1"));
    expect(await outcome(free.call("pos.cart.recall", { cartId: "parked-1" }))).toBe("local");
    expect(free.basket.recallParked).toHaveBeenCalledWith(expect.anything(), "Rana", "parked-1", "replace");
    expect(free.world.sent).toEqual([{ path: "pos.cart.get", input: { registerId: "reg_1" } }]);
  });

  it("switching to a parked order online sets the server's cart aside with its copy first", async () => {
    const t = till({ server: () => ({ setAside: true, heldCopy: { cart: {}, heldAt: 1 } }) });
    t.world.parked.set("parked-1", basketOf([{ itemId: "p", quantity: 1 }], "parked-1"));
    await t.call("pos.cart.switchTo", { cartId: "parked-1" });
    expect(t.world.sent).toEqual([{ path: "pos.cart.setAside", input: { registerId: "reg_1", keepCopy: true } }]);
    expect(t.basket.keepHeldCopy).toHaveBeenCalledOnce();
    expect(t.basket.recallParked).toHaveBeenCalledWith(expect.anything(), "Rana", "parked-1", "replace");
  });

  it.each([
    ["pos.cart.recall", "refuse"],
    ["pos.cart.switchTo", "park"],
  ] as const)("offline, %s of a parked order recalls it in mode %s", async (path, mode) => {
    const t = till({ status: "disconnected" });
    t.world.parked.set("parked-1", basketOf([{ itemId: "p", quantity: 1 }], "parked-1"));
    await t.call(path, { cartId: "parked-1" });
    expect(t.basket.recallParked).toHaveBeenCalledWith(expect.anything(), "Rana", "parked-1", mode);
  });

  it("offline, an order held on the server opens from its copy, or is refused when there is none", async () => {
    const t = till({ status: "disconnected" });
    expect(await outcome(t.call("pos.cart.recall", { cartId: "server-held" }))).toBe(`refused: ${refusalText("offlineServerHeld")}`);
    t.basket.recallHeldCopy.mockResolvedValueOnce(basketOf([{ itemId: "h", quantity: 1 }], "server-held"));
    expect(await outcome(t.call("pos.cart.switchTo", { cartId: "server-held" }))).toBe("local");
    expect(t.basket.recallHeldCopy).toHaveBeenLastCalledWith(expect.anything(), "Rana", "server-held", "park");
  });

  it("switching away from an unsent basket parks it, and brings it back when the server refuses the switch", async () => {
    const t = till({
      unsent: true,
      server: () => {
        throw new Error("Cart not found");
      },
    });
    expect(await outcome(t.call("pos.cart.switchTo", { cartId: "server-held" }))).toBe("refused: Cart not found");
    expect(t.basket.parkBasket).toHaveBeenCalledOnce();
    expect(t.basket.recallParked).toHaveBeenCalledWith(expect.anything(), "Rana", "basket-1", "replace");
    expect(t.world.basket.cartId).toBe("basket-1");
  });

  it("recalling an order held on the server is refused while the basket on screen is unsent", async () => {
    const t = till({ unsent: true });
    expect(await outcome(t.call("pos.cart.recall", { cartId: "server-held" }))).toBe(`refused: ${refusalText("offlineRecallBusy")}`);
    expect(t.world.sent).toEqual([]);
  });

  it("a parked order the kitchen has: refused offline, handed to the server as held online, then discarded there", async () => {
    const fired = basketOf([{ itemId: "p", quantity: 1, firedQuantity: 1 }], "parked-1");
    const offline = till({ status: "disconnected" });
    offline.world.parked.set("parked-1", fired);
    expect(await outcome(offline.call("pos.cart.discardHeld", { cartId: "parked-1" }))).toBe(
      `refused: ${refusalText("offlineFiredDiscard")}`,
    );

    const online = till({ server: () => ({ success: true, kitchenCancellation: { id: "k" } }) });
    online.world.parked.set("parked-1", fired);
    await online.call("pos.cart.discardHeld", { cartId: "parked-1" });
    expect(online.world.sent.map((s) => [s.path, s.input.status])).toEqual([
      ["pos.cart.adoptBasket", "held"],
      ["pos.cart.discardHeld", undefined],
    ]);
    expect(online.basket.forgetParked).toHaveBeenCalledWith(expect.anything(), "parked-1");
    expect(online.basket.dropHeldCopy).toHaveBeenCalledWith(expect.anything(), "parked-1");

    const refused = till({
      server: () => {
        throw new Error("Internal error");
      },
    });
    refused.world.parked.set("parked-1", fired);
    expect(await outcome(refused.call("pos.cart.discardHeld", { cartId: "parked-1" }))).toBe(
      `refused: ${refusalText("offlineFiredDiscard")}`,
    );
    expect(refused.world.parked.has("parked-1")).toBe(true);
  });

  it("discards a parked order on the till, and refuses offline to discard one the server holds", async () => {
    const t = till({ status: "disconnected" });
    t.world.parked.set("parked-1", basketOf([{ itemId: "p", quantity: 1 }], "parked-1"));
    expect(await t.call("pos.cart.discardHeld", { cartId: "parked-1" })).toEqual({ success: true, kitchenCancellation: null });
    expect(await outcome(t.call("pos.cart.discardHeld", { cartId: "server-held" }))).toBe(
      `refused: ${refusalText("offlineServerHeldDiscard")}`,
    );
  });

  it("lists open orders offline with the held copies, by opening time", async () => {
    const t = till({ status: "disconnected" });
    t.world.openLocal = [entry("parked-2", 300), { ...entry("basket-1", 100), isCurrent: true }];
    t.world.heldCopies = [entry("copy-1", 200), entry("parked-2", 300)];
    const listed = (await t.call("pos.cart.listOpen")) as LinkListEntry[];
    expect(listed.map((e) => [e.cartId, e.isCurrent])).toEqual([
      ["basket-1", true],
      ["copy-1", false],
      ["parked-2", false],
    ]);
    expect(t.basket.listOpenLocal).toHaveBeenCalledWith(expect.anything(), "Rana", true);
  });

  it("lists open orders online with the server's, refreshing the copies, the server's not current while the basket is unsent", async () => {
    const t = till({ unsent: true, server: () => [entry("server-1", 50), { ...entry("basket-1", 100), isCurrent: true }] });
    t.world.openLocal = [{ ...entry("basket-1", 100), isCurrent: true }];
    const listed = (await t.call("pos.cart.listOpen")) as LinkListEntry[];
    expect(listed.map((e) => [e.cartId, e.isCurrent])).toEqual([
      ["server-1", false],
      ["basket-1", true],
    ]);
    expect(t.basket.refreshHeldCopies).toHaveBeenCalledWith(expect.anything(), expect.any(Array), 5000);
  });

  it("lists held orders newest first, parked and held on the server", async () => {
    const t = till({ status: "disconnected" });
    t.world.openLocal = [entry("parked-1", 1, 100)];
    t.world.heldCopies = [entry("copy-1", 1, 400), entry("copy-2", 1, 200)];
    const listed = (await t.call("pos.cart.listHeld")) as LinkListEntry[];
    expect(listed.map((e) => e.cartId)).toEqual(["copy-1", "copy-2", "parked-1"]);
  });
});

describe("customers from the till's cache", () => {
  function withCustomers(count: number) {
    const t = till({ status: "disconnected" });
    t.world.customers = Array.from({ length: count }, (_, i) => ({
      id: `cus_${i}`,
      name: `Nadia ${i}`,
      phone: "+9613123456",
      customerType: "individual",
      addresses: [
        { id: "a1", addressLine1: "Hamra", isDefault: false },
        { id: "a2", addressLine1: "Achrafieh", isDefault: true },
      ],
      updatedAt: "2026-12-01T00:00:00.000Z",
    }));
    return t;
  }

  it("answers a search with at most 50 customers, marked as from the cache", async () => {
    const t = withCustomers(80);
    const found = (await t.call("customer.search", { query: "nadia", limit: 80 })) as Record<string, unknown>[];
    expect(found).toHaveLength(50);
    expect(found[0]).toEqual({
      id: "cus_0",
      name: "Nadia 0",
      phone: "+9613123456",
      email: null,
      taxId: null,
      customerType: "individual",
      isActive: true,
      creditHold: null,
      creditLimitUsd: null,
      balanceUsd: null,
      balanceAsOf: null,
      fromOfflineCache: true,
    });
    expect(await t.call("customer.search", { query: "nadia" })).toHaveLength(10);
  });

  it.each([
    ["inactive customers", { query: "nadia", includeInactive: true }],
    ["a status filter", { query: "nadia", status: "active" }],
    ["an empty query", { query: "  " }],
  ])("refuses a search with %s as never sent", async (_what, input) => {
    const t = withCustomers(3);
    const failure = toServerCallError(await t.call("customer.search", input).catch((e: unknown) => e));
    expect(failure).toMatchObject({ message: refusalText("needsTheServerOffline"), neverSent: true });
  });

  it("refuses a search from a cache of another business, never filled, or without the right to see customers", async () => {
    const other = withCustomers(3);
    other.world.meta = { businessId: "biz_2", syncedAt: 1 };
    const unfilled = withCustomers(3);
    unfilled.world.meta = { businessId: "biz_1", syncedAt: 0 };
    const noRight = withCustomers(3);
    noRight.world.permissions.clear();
    for (const t of [other, unfilled, noRight]) expect(await outcome(t.call("customer.search", { query: "nadia" }))).toBe(needsTheServer);
  });

  it("answers a cached customer's addresses, the default first", async () => {
    const t = withCustomers(1);
    expect(await t.call("customer.addresses.list", { customerId: "cus_0" })).toEqual([
      {
        id: "a2",
        addressLine1: "Achrafieh",
        isDefault: true,
        customerId: "cus_0",
        postalCode: null,
        createdAt: null,
        updatedAt: "2026-12-01T00:00:00.000Z",
      },
      {
        id: "a1",
        addressLine1: "Hamra",
        isDefault: false,
        customerId: "cus_0",
        postalCode: null,
        createdAt: null,
        updatedAt: "2026-12-01T00:00:00.000Z",
      },
    ]);
    expect(await outcome(t.call("customer.addresses.list", { customerId: "cus_unknown" }))).toBe(needsTheServer);
  });
});

describe("the printer assignments offline", () => {
  const config = { printers: [{ id: "prn_receipt", role: "receipt", terminalId: null }], autoPrintReceipt: true };

  it("answers the ones the till cached while the server is out of reach, and asks the server while it answers", async () => {
    const offline = till({ status: "disconnected" });
    offline.world.printerConfig = config;
    expect(await offline.call("pos.printerConfig.get")).toEqual(config);
    expect(offline.world.sent).toEqual([]);
    const online = till({ unsent: true });
    online.world.printerConfig = config;
    expect(await outcome(online.call("pos.printerConfig.get"))).toBe("sent");
  });

  it("refuses as never sent when the till has none cached", async () => {
    const t = till({ status: "disconnected" });
    const failure = toServerCallError(await t.call("pos.printerConfig.get").catch((e: unknown) => e));
    expect(failure).toMatchObject({ message: refusalText("needsTheServerOffline"), neverSent: true });
  });
});
