import { describe, expect, it, vi } from "vitest";
import { keptOfflineSalesOfShift } from "./kept-receipts";

const offlineHistory = vi.fn();
vi.mock("../../../domain/offline/history", () => ({ offlineHistory: (...args: unknown[]): unknown => offlineHistory(...args) }));
vi.mock("../../../platform/terminal/identity", () => ({ currentTerminal: () => ({ businessId: "biz" }) }));

describe("the offline sales the last-receipt key reads", () => {
  it("reads 72 hours of this register and keeps this shift's, newest first as given", async () => {
    offlineHistory.mockResolvedValue([
      { clientRequestId: "b", shiftId: "s1" },
      { clientRequestId: "x", shiftId: "s0" },
      { clientRequestId: "a", shiftId: "s1" },
    ]);
    const kept = await keptOfflineSalesOfShift("reg", "s1");
    expect(kept.map((entry) => entry.clientRequestId)).toEqual(["b", "a"]);
    expect(offlineHistory).toHaveBeenCalledWith("biz", "reg", { sentWithinMs: 4_320 * 60_000 });
  });

  it("holds none without a shift, or when the storage cannot be read", async () => {
    expect(await keptOfflineSalesOfShift("reg", null)).toEqual([]);
    offlineHistory.mockRejectedValue(new Error("database is locked"));
    expect(await keptOfflineSalesOfShift("reg", "s1")).toEqual([]);
  });
});
