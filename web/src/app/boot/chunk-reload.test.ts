import { describe, expect, it, vi } from "vitest";
import { loadPage, reloadOnceFor } from "./chunk-reload";

const env = () => ({ storage: window.sessionStorage, reload: vi.fn() });

describe("one reload per failed page script", () => {
  it.each([
    ["Chromium", "Failed to fetch dynamically imported module: https://till/assets/sale-1.js", true],
    ["Firefox", "error loading dynamically imported module: /assets/sale-1.js", true],
    ["Safari", "Importing a module script failed.", true],
    ["a failed stylesheet preload", "Unable to preload CSS for /assets/sale-1.css", false],
    ["an error of the page itself", "Cannot read properties of undefined", false],
  ])("%s", (_name, message, reloads) => {
    const e = env();
    expect(reloadOnceFor(new Error(message), e)).toBe(reloads);
    expect(e.reload).toHaveBeenCalledTimes(reloads ? 1 : 0);
  });

  it("reloads once per message, not in a loop", () => {
    const e = env();
    const first = new Error("Failed to fetch dynamically imported module: /assets/a.js");
    const other = new Error("Failed to fetch dynamically imported module: /assets/b.js");
    expect(reloadOnceFor(first, e)).toBe(true);
    expect(reloadOnceFor(first, e)).toBe(false);
    expect(reloadOnceFor(other, e)).toBe(true);
    expect(e.reload).toHaveBeenCalledTimes(2);
  });

  it("does not reload when the flag cannot be kept", () => {
    const reload = vi.fn();
    const full = {
      getItem: () => null,
      setItem: () => {
        throw new Error("QuotaExceededError");
      },
    } as unknown as Storage;
    const error = new Error("Importing a module script failed.");
    expect(reloadOnceFor(error, { storage: full, reload })).toBe(false);
    expect(reloadOnceFor(error, { storage: undefined, reload })).toBe(false);
    expect(reload).not.toHaveBeenCalled();
  });

  it("loadPage holds the load while reloading and shows the second failure", async () => {
    const e = env();
    const failure = new Error("Failed to fetch dynamically imported module: /assets/c.js");
    const pending = loadPage(() => Promise.reject(failure), e);
    const outcome = await Promise.race([
      pending.then(
        () => "settled",
        () => "failed",
      ),
      Promise.resolve("pending"),
    ]);
    expect(outcome).toBe("pending");
    await expect(loadPage(() => Promise.reject(failure), e)).rejects.toBe(failure);
    await expect(loadPage(() => Promise.resolve("page"), e)).resolves.toBe("page");
  });
});
