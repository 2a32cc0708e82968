import { describe, expect, it, vi } from "vitest";
import { lazyModule } from "./lazy";
import { settle } from "../../test/fake-shell";

describe("lazyModule", () => {
  it("shares one load between callers", async () => {
    const load = vi.fn(async () => ({ value: 1 }));
    const get = lazyModule(load);
    const [a, b] = await Promise.all([get(), get()]);
    expect(a).toBe(b);
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("forgets a failed load so the next call tries again", async () => {
    const load = vi.fn().mockRejectedValueOnce(new Error("offline")).mockResolvedValueOnce("module");
    const get = lazyModule(load);
    await expect(get()).rejects.toThrow("offline");
    await settle();
    await expect(get()).resolves.toBe("module");
    expect(load).toHaveBeenCalledTimes(2);
  });
});
