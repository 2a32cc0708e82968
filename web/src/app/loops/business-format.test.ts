import { QueryClient } from "@tanstack/react-query";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_CURRENCY_CONFIG, DEFAULT_TIME_ZONE, useBusinessFormat } from "../../platform/format/currency-config";
import { procedureKey } from "../../platform/server/query-client";
import { CURRENCY_CONFIG_FRESH_MS, followBusinessFormat, followWarmupTimeZone } from "./business-format";

const dollarsOnly = { ...DEFAULT_CURRENCY_CONFIG, secondary: null };
const euros = { ...DEFAULT_CURRENCY_CONFIG, primary: "EUR", secondary: null };

const settle = () => vi.advanceTimersByTimeAsync(0);

describe("the business's format", () => {
  let queryClient: QueryClient;
  beforeEach(() => {
    vi.useFakeTimers();
    queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    useBusinessFormat.setState({ currency: DEFAULT_CURRENCY_CONFIG, timeZone: DEFAULT_TIME_ZONE });
  });
  afterEach(() => {
    queryClient.clear();
    vi.useRealTimers();
  });

  it("takes the till's cache first, then the server's answer, and reads it again once it is stale", async () => {
    const fetchCurrencyConfig = vi.fn().mockResolvedValueOnce(dollarsOnly).mockResolvedValueOnce(euros);
    let answerCached!: (value: { currency: typeof euros; timeZone: string }) => void;
    const cached = () => new Promise<{ currency: typeof euros; timeZone: string }>((resolve) => (answerCached = resolve));
    const stop = followBusinessFormat({ queryClient, fetchCurrencyConfig, cached });
    expect(fetchCurrencyConfig).not.toHaveBeenCalled();
    answerCached({ currency: euros, timeZone: "Europe/Paris" });
    await settle();
    expect(useBusinessFormat.getState()).toEqual({ currency: dollarsOnly, timeZone: "Europe/Paris" });
    await vi.advanceTimersByTimeAsync(CURRENCY_CONFIG_FRESH_MS);
    expect(fetchCurrencyConfig).toHaveBeenCalledTimes(2);
    expect(useBusinessFormat.getState().currency).toEqual(euros);
    stop();
    await vi.advanceTimersByTimeAsync(CURRENCY_CONFIG_FRESH_MS * 3);
    expect(fetchCurrencyConfig).toHaveBeenCalledTimes(2);
  });

  it.each([
    ["the server cannot be reached", () => Promise.reject(new Error("offline"))],
    ["the server's answer is not readable", () => Promise.resolve({ primary: "" })],
  ])("keeps the cached currencies when %s", async (_, fetchCurrencyConfig) => {
    const stop = followBusinessFormat({
      queryClient,
      fetchCurrencyConfig,
      cached: async () => ({ currency: dollarsOnly, timeZone: null }),
    });
    await settle();
    expect(useBusinessFormat.getState()).toEqual({ currency: dollarsOnly, timeZone: DEFAULT_TIME_ZONE });
    stop();
  });

  it("follows the time zone of a business profile and of a warm-up", async () => {
    const stop = followBusinessFormat({
      queryClient,
      fetchCurrencyConfig: async () => DEFAULT_CURRENCY_CONFIG,
      cached: async () => ({ currency: null, timeZone: null }),
    });
    await settle();
    queryClient.setQueryData(procedureKey("business.profile"), { timezone: "Asia/Dubai" });
    expect(useBusinessFormat.getState().timeZone).toBe("Asia/Dubai");
    const answer = { numbering: { timeZone: "Europe/Paris" } };
    expect(followWarmupTimeZone(answer)).toBe(answer);
    expect(useBusinessFormat.getState().timeZone).toBe("Europe/Paris");
    followWarmupTimeZone({ numbering: { timeZone: "" } });
    expect(useBusinessFormat.getState().timeZone).toBe("Europe/Paris");
    stop();
  });
});
