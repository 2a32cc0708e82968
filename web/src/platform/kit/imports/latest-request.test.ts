import { describe, expect, it } from "vitest";
import { latestRequest } from "./latest-request";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe("only the latest request's answer", () => {
  it("shows the later answer and drops the earlier one that comes after it", async () => {
    const latest = latestRequest();
    const first = deferred<string>();
    const second = deferred<string>();
    let firstSignal: AbortSignal | null = null;
    const a = latest.run((signal) => {
      firstSignal = signal;
      return first.promise;
    });
    const b = latest.run(() => second.promise);
    expect(firstSignal!.aborted).toBe(true);
    second.resolve("second");
    first.resolve("first");
    await expect(b).resolves.toEqual({ current: true, value: "second" });
    await expect(a).resolves.toEqual({ current: false });
  });

  it("passes on the latest request's failure and swallows an earlier one's", async () => {
    const latest = latestRequest();
    const first = deferred<string>();
    const a = latest.run(() => first.promise);
    const b = latest.run(() => Promise.reject(new Error("refused")));
    first.reject(new Error("aborted"));
    await expect(a).resolves.toEqual({ current: false });
    await expect(b).rejects.toThrow("refused");
  });

  it("drops an answer still on its way once forgotten", async () => {
    const latest = latestRequest();
    const first = deferred<number>();
    const a = latest.run(() => first.promise);
    latest.forget();
    first.resolve(1);
    await expect(a).resolves.toEqual({ current: false });
  });
});
