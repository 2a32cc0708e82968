import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { TRPCClientError } from "@trpc/client";
import { ServerCallError } from "../../domain/lib/call-error";
import { createQueryClient, freshnessOf, queryRetryDelay, shouldRetryQuery, triggersWarmup } from "./query-client";
import { bus } from "../bus/bus";
import { resetToastsForTests, useToasts } from "../notify/toast-store";
import { sessionRenewal } from "./session-hooks";

const refused = (code: string) => new TRPCClientError("refused", { result: { error: { data: { code } } } as never });

describe("query retries", () => {
  let renew: ReturnType<typeof vi.fn<() => Promise<boolean>>>;
  let session: ReturnType<typeof sessionRenewal>;
  beforeEach(() => {
    renew = vi.fn(async () => true);
    session = sessionRenewal({ renew, signOut: () => {} });
  });

  it.each([
    ["an error made locally", new ServerCallError("bad input", { local: true }), [false]],
    ["a transport failure", new ServerCallError("no answer", { transport: true }), [true, false]],
    ["a server refusal", refused("NOT_FOUND"), [true, false]],
    ["an unknown thrown value", new Error("boom"), [false]],
    ["UNAUTHORIZED", refused("UNAUTHORIZED"), [true, false]],
  ])("retries %s as the rules say", (_case, error, answers) => {
    expect(answers.map((_, failures) => shouldRetryQuery(failures, error, session))).toEqual(answers);
  });

  it("renews the session once on the first UNAUTHORIZED and retries after 400 ms", () => {
    shouldRetryQuery(0, refused("UNAUTHORIZED"), session);
    shouldRetryQuery(1, refused("UNAUTHORIZED"), session);
    expect(renew).toHaveBeenCalledOnce();
    expect(queryRetryDelay(0, refused("UNAUTHORIZED"))).toBe(400);
  });

  it.each([
    [0, 1000],
    [1, 2000],
    [4, 16_000],
    [5, 30_000],
    [9, 30_000],
  ])("waits after %i failures %i ms", (failures, ms) => expect(queryRetryDelay(failures, refused("NOT_FOUND"))).toBe(ms));
});

describe("freshness and the settings refresh", () => {
  it.each([
    ["catalog.categories", 1_800_000],
    ["uom.list", 1_800_000],
    ["auth.me", 300_000],
    ["currency.getCurrentRate", 300_000],
    ["pos.cart.get", 5000],
    [undefined, 5000],
  ])("keeps %s fresh %i ms", (procedure, ms) => expect(freshnessOf(procedure)).toBe(ms));

  it.each([
    ["business.paymentMethods.set", true],
    ["accounting.tax.rates.update", true],
    ["restaurant.modifiers.create", true],
    ["catalog.updateVariant", true],
    ["catalog.categories", false],
    ["accounting.taxes", false],
    ["pos.sale.create", false],
  ])("%s raises the settings refresh: %s", (procedure, raises) => expect(triggersWarmup(procedure)).toBe(raises));
});

describe("the query cache", () => {
  let events: string[];
  let stopHearing = () => {};
  beforeEach(() => {
    events = [];
    stopHearing = bus.register("offline:warm-up", () => void events.push("offline:warm-up"));
  });
  afterEach(() => stopHearing());

  const signedIn = sessionRenewal({ renew: async () => true, signOut: () => {} });

  it("applies the freshness of a query's procedure and never refetches on focus", () => {
    const client = createQueryClient(signedIn);
    client.setQueryData(["auth.me"], { id: 1 });
    const query = client.getQueryCache().find({ queryKey: ["auth.me"] })!;
    expect(query.isStale()).toBe(false);
    expect(client.getDefaultOptions().queries?.refetchOnWindowFocus).toBe(false);
    expect(client.getDefaultOptions().queries?.networkMode).toBe("always");
  });

  it("raises the settings refresh after a settings change succeeds, not after it fails", async () => {
    const client = createQueryClient(signedIn);
    const cache = client.getMutationCache();
    await cache.build(client, { mutationKey: ["business.cashRounding.set"], mutationFn: async () => "ok" }).execute(undefined);
    expect(events).toHaveLength(1);
    await cache
      .build(client, {
        mutationKey: ["business.cashRounding.set"],
        mutationFn: async () => Promise.reject(new Error("no")),
        meta: { ownsErrors: true },
      })
      .execute(undefined)
      .catch(() => {});
    expect(events).toHaveLength(1);
  });

  it.each([
    [true, false, 0],
    [false, false, 1],
    [false, true, 0],
  ])(
    "renews the session when a change is refused for it, signs out only when the server refuses the renewal, and shows nothing (renewed: %s, server away: %s)",
    async (renewed, away, signOuts) => {
      resetToastsForTests();
      const signOut = vi.fn();
      const client = createQueryClient(sessionRenewal({ renew: async () => renewed, signOut, serverAway: () => away }));
      await client
        .getMutationCache()
        .build(client, { mutationKey: ["pos.sale.create"], mutationFn: async () => Promise.reject(refused("UNAUTHORIZED")) })
        .execute(undefined)
        .catch(() => {});
      await vi.waitFor(() => expect(signOut).toHaveBeenCalledTimes(signOuts));
      await new Promise((resolve) => setTimeout(resolve, 0));
      expect(signOut).toHaveBeenCalledTimes(signOuts);
      expect(useToasts.getState().toasts).toEqual([]);
    },
  );
});
