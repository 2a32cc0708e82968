// A till stopped while a payment carries its unsent basket to the server:
// the link and the real basket over a store whose writes can be lost, and a
// stand-in server that takes each request id once. After the start again the
// basket is never shown or sold a second time when the server took it, and
// never lost when it did not.
import { beforeEach, describe, expect, it, vi } from "vitest";
import { createTRPCUntypedClient, TRPCClientError, type TRPCLink } from "@trpc/client";
import type { AnyTRPCRouter } from "@trpc/server";
import { observable } from "@trpc/server/observable";
import { i18n } from "../i18n";
import { saveEditedBasket } from "../../domain/offline/basket/basket";
import { resetBasketFlags } from "../../domain/offline/basket/flags";
import { basketStore } from "../../domain/offline/basket/testing/basket-store";
import { KEY, basket, freshShop, saleContextFor, storedBasket } from "../../domain/offline/basket/testing/fixtures";
import { createOfflineLink, type OfflineLinkDeps } from "./offline-link";
import { linkBasket } from "./offline-link-basket";

vi.mock("../../domain/offline/store", async () => (await import("../../domain/offline/basket/testing/basket-store")).storeModule());

/** What becomes of a payment on its way: taken or not, and whether the till hears the answer. */
type Delivery = "answered" | "answer lost" | "never arrived";

/** Takes each request id once, from the basket the payment carries; its own cart is empty after a sale. */
function standIn() {
  const server = {
    payments: new Map<string, string>(),
    asked: [] as string[],
    delivery: "answered" as Delivery,
    /** The next questions whether a payment was taken fail, as an unreachable server's would. */
    questionsLost: 0,
    answer(path: string, input: Record<string, unknown>): unknown {
      const id = String(input.clientRequestId);
      switch (path) {
        case "pos.cart.get":
          return { cartId: "srv-next", items: [] };
        case "pos.paymentTaken":
          server.asked.push(id);
          if (server.questionsLost > 0) {
            server.questionsLost -= 1;
            throw new TypeError("Failed to fetch");
          }
          return { taken: server.payments.has(id) };
        case "pos.processPayment": {
          if (server.delivery === "never arrived") throw new TypeError("Failed to fetch");
          const known = server.payments.get(id);
          if (!known && !input.basket) throw new Error("There is nothing in this order to pay for.");
          const sale = known ?? `txn_${server.payments.size + 1}`;
          server.payments.set(id, sale);
          if (server.delivery === "answer lost") throw new TypeError("Failed to fetch");
          return { id: sale };
        }
        default:
          throw new Error(`the stand-in does not answer ${path}`);
      }
    },
  };
  return server;
}

type StandIn = ReturnType<typeof standIn>;

/** A till started (again): a new link over the same store, with the flags a start sets again from it. */
function startTill(server: StandIn) {
  resetBasketFlags();
  const deps: OfflineLinkDeps = {
    now: () => Date.now(),
    connectivityStatus: () => "connected",
    till: () => ({ businessId: KEY.businessId, registerId: KEY.registerId, user: { id: KEY.cashierId, name: "Rana" } }),
    hasPermission: () => true,
    isDurable: async () => true,
    saleContext: async () => saleContextFor(),
    lookupLocally: async () => null,
    basket: linkBasket,
    selling: {
      ringOfflineSale: async () => ({ from: "till" }),
      recordDrawerEventOffline: async () => ({}),
      fireOffline: async () => ({}),
    },
    customers: { meta: async () => null, search: async () => ({ items: [] }), get: async () => null },
    cachedPrinterConfig: async () => null,
    translate: i18n.getFixedT("en", "pos"),
    refusalShown: () => undefined,
    reportRefusal: () => undefined,
  };
  const serverLink: TRPCLink<AnyTRPCRouter> =
    () =>
    ({ op }) =>
      observable((observer) => {
        Promise.resolve()
          .then(() => server.answer(op.path, (op.input ?? {}) as Record<string, unknown>))
          .then(
            (data) => {
              observer.next({ result: { type: "data", data } });
              observer.complete();
            },
            (error: Error) => observer.error(TRPCClientError.from(error)),
          );
      });
  const client = createTRPCUntypedClient<AnyTRPCRouter>({ links: [createOfflineLink(deps), serverLink] });
  return {
    cartOnScreen: async () => ((await client.query("pos.cart.get", { registerId: KEY.registerId })) as { cartId: string }).cartId,
    pay: (clientRequestId: string) =>
      client.mutation("pos.processPayment", { registerId: KEY.registerId, clientRequestId, expectedCartTotalUsd: "1.00" }),
  };
}

beforeEach(async () => {
  // The till's word of a basket it could not delete is expected here.
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  freshShop();
  await basketStore.store.putLocalCart(basket());
});

/** Where the stop falls, set up on the store and the stand-in before the payment. */
const STOPS = {
  "as the payment's id is kept on the basket": () => basketStore.failNext("putLocalCart"),
  "with the payment on its way": (server: StandIn) => (server.delivery = "never arrived"),
  "with the payment's answer on its way": (server: StandIn) => (server.delivery = "answer lost"),
  "as the paid basket is deleted": () => basketStore.failNext("deleteLocalCart"),
};

describe("a stop while a payment carries the basket", () => {
  // Where the stop falls → the cart shown after the start again, the ids the server is asked about, the id the goods are sold under.
  it.each([
    ["as the payment's id is kept on the basket", "c1", [], "page-id-2"],
    ["with the payment on its way", "c1", ["page-id-1"], "page-id-1"],
    ["with the payment's answer on its way", "srv-next", ["page-id-1"], "page-id-1"],
    ["as the paid basket is deleted", "srv-next", ["page-id-1"], "page-id-1"],
  ] as const)("%s: the till shows %s, and another press sells the goods once", async (stop, shown, asked, soldUnder) => {
    const server = standIn();
    STOPS[stop](server);
    await startTill(server)
      .pay("page-id-1")
      .catch(() => undefined);

    // Started again, the page has forgotten its request id.
    server.delivery = "answered";
    const after = startTill(server);
    expect(await after.cartOnScreen()).toBe(shown);
    expect(server.asked).toEqual(asked);
    expect(storedBasket() === null).toBe(shown === "srv-next");
    await after.pay("page-id-2").catch(() => undefined);
    expect([...server.payments.keys()]).toEqual([soldUnder]);
  });

  it("asks again when the server could not say", async () => {
    const server = standIn();
    basketStore.failNext("deleteLocalCart");
    await startTill(server).pay("page-id-1");

    server.questionsLost = 1;
    const after = startTill(server);
    expect(await after.cartOnScreen()).toBe("c1");
    expect(await after.cartOnScreen()).toBe("srv-next");
    expect(server.asked).toEqual(["page-id-1", "page-id-1"]);
  });

  it("keeps a basket changed on the till after its payment, so that nothing rung since is lost", async () => {
    const server = standIn();
    basketStore.failNext("deleteLocalCart");
    await startTill(server).pay("page-id-1");
    const paid = storedBasket()!;
    await saveEditedBasket({ ...paid, lines: [...paid.lines, { ...paid.lines[0]!, itemId: "i2", variantId: "vLatte" }] });

    expect(await startTill(server).cartOnScreen()).toBe("c1");
    expect(server.asked).toEqual(["page-id-1"]);
    expect(storedBasket()?.lines).toHaveLength(2);
  });
});
