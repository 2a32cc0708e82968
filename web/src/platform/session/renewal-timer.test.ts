import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createRenewalTimer, RENEWAL_RETRY_MS } from "./renewal-timer";
import { tokenWithPayload } from "./token";

describe("the renewal timer", () => {
  const NOW = Date.UTC(2026, 11, 17, 8, 0, 0);
  const expiring = (inMs: number) => tokenWithPayload({ sub: "acct-1", exp: Math.floor((NOW + inMs) / 1000) });

  beforeEach(() => {
    vi.useFakeTimers({ now: NOW });
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it("renews a minute before expiry, and keeps trying while renewals bring no new token", async () => {
    // The server is out of reach twice, then answers: the token changes.
    const token = expiring(120_000);
    const renew = vi.fn().mockResolvedValueOnce(false).mockRejectedValueOnce(new Error("Failed to fetch")).mockResolvedValue(true);
    const timer = createRenewalTimer(renew);
    timer.follow(token);

    await vi.advanceTimersByTimeAsync(59_999);
    expect(renew).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(renew).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(RENEWAL_RETRY_MS);
    expect(renew).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(RENEWAL_RETRY_MS);
    expect(renew).toHaveBeenCalledTimes(3);

    // The renewal that worked stores a new token; the tries for the old one end.
    timer.follow(expiring(900_000));
    await vi.advanceTimersByTimeAsync(5 * RENEWAL_RETRY_MS);
    expect(renew).toHaveBeenCalledTimes(3);
    timer.stop();
  });

  it("tries no more after a stop, even when the renewal under way fails after it", async () => {
    let fail: (error: Error) => void = () => undefined;
    const renew = vi.fn(() => new Promise<boolean>((_resolve, reject) => (fail = reject)));
    const timer = createRenewalTimer(renew);
    timer.follow(expiring(30_000));
    await vi.advanceTimersByTimeAsync(0);
    expect(renew).toHaveBeenCalledTimes(1);
    timer.stop();
    fail(new Error("Failed to fetch"));
    await vi.advanceTimersByTimeAsync(5 * RENEWAL_RETRY_MS);
    expect(renew).toHaveBeenCalledTimes(1);
  });
});
