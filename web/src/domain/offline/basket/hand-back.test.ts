// The hand-back of superseded carts: which carts the till names and why,
// that each is reported once, and which refusals count as reported.
import { beforeEach, describe, expect, it, vi } from "vitest";
import { ServerCallError } from "../../lib/call-error";
import type { OutboxEntry } from "../records";
import { handBackDue, noteSuperseded, pendingHandBacks } from "./flags";
import { handBackCandidates, handBackPending } from "./hand-back";
import { basketStore } from "./testing/basket-store";
import { KEY, basket, freshShop } from "./testing/fixtures";

vi.mock("../store", async () => (await import("./testing/basket-store")).storeModule());

const print = (n: number) => String(n).repeat(16);
const sale = (id: string, sourceCart: object | null): OutboxEntry => ({
  clientRequestId: id,
  businessId: "b1",
  registerId: "r1",
  kind: "sale",
  version: 1,
  rungAt: 1,
  status: "pending",
  attempts: 0,
  nextAttemptAt: 0,
  lastError: null,
  payload: JSON.stringify({ clientRequestId: id, sourceCart }),
});

beforeEach(async () => {
  freshShop();
  basketStore.outbox = [sale("s1", { cartId: "sold", fingerprint: print(1) }), sale("s2", null)];
  await basketStore.store.putParkedCart({
    cart: basket({ cartId: "p1", mirroredFrom: { cartId: "parked", fingerprint: print(2) } }),
    parkedAt: 1,
    cashierName: "Sami",
    parkedFrom: { cartId: "x", updatedAt: 1 },
  });
});

const refusal = (code: string) => new ServerCallError("no", { data: { code } });

describe("the hand-back", () => {
  it.each([
    ["with lines", 1, "parked"],
    ["emptied", 0, "cleared"],
  ] as const)("names the sold, the parked and the basket's own source cart (%s)", async (_what, lines, reason) => {
    await basketStore.store.putLocalCart(
      basket({ lines: lines ? basket().lines : [], mirroredFrom: { cartId: "screen", fingerprint: print(3) } }),
    );
    expect(await handBackCandidates(KEY)).toEqual([
      { cartId: "sold", fingerprint: print(1), reason: "sold" },
      { cartId: "parked", fingerprint: print(2), reason: "parked" },
      { cartId: "screen", fingerprint: print(3), reason },
    ]);
  });

  it("names no source of a clean basket: the server's cart is still its", async () => {
    await basketStore.store.putLocalCart(basket({ dirty: false, mirroredFrom: { cartId: "screen", fingerprint: print(3) } }));
    expect((await handBackCandidates(KEY)).map((c) => c.cartId)).toEqual(["sold", "parked"]);
  });

  it("reports every candidate at the first collection, then only what is noted again", async () => {
    const retire = vi.fn(async (input: object) => ({ input, retired: true }));
    await handBackPending(KEY, retire);
    expect(retire.mock.calls.map(([input]) => input)).toEqual([
      { registerId: "r1", cartId: "sold", fingerprint: print(1), reason: "sold" },
      { registerId: "r1", cartId: "parked", fingerprint: print(2), reason: "parked" },
    ]);
    expect(handBackDue()).toBe(false);
    noteSuperseded("sold");
    expect(handBackDue()).toBe(false);
    basketStore.outbox.push(sale("s3", { cartId: "later", fingerprint: print(4) }));
    noteSuperseded("later");
    await handBackPending(KEY, retire);
    expect(retire).toHaveBeenCalledTimes(3);
    expect(retire).toHaveBeenLastCalledWith(expect.objectContaining({ cartId: "later" }));
  });

  it("counts a permanent refusal as reported, keeps a transient failure pending and raises it after the rest", async () => {
    const outage = new ServerCallError("down", { transport: true });
    const retire = vi.fn(async ({ cartId }: { cartId: string }) => {
      throw cartId === "sold" ? outage : refusal("NOT_FOUND");
    });
    await expect(handBackPending(KEY, retire)).rejects.toBe(outage);
    expect(retire).toHaveBeenCalledTimes(2);
    expect(pendingHandBacks()).toEqual(["sold"]);
    retire.mockImplementation(async () => ({ retired: true }) as never);
    await handBackPending(KEY, retire);
    expect(retire).toHaveBeenLastCalledWith(expect.objectContaining({ cartId: "sold" }));
    expect(handBackDue()).toBe(false);
  });

  it("runs one hand-back at a time", async () => {
    let running = 0;
    let most = 0;
    const retire = vi.fn(async () => {
      most = Math.max(most, ++running);
      await Promise.resolve();
      running--;
    });
    await Promise.all([handBackPending(KEY, retire), handBackPending(KEY, retire)]);
    expect(most).toBe(1);
    expect(retire).toHaveBeenCalledTimes(2);
  });
});
