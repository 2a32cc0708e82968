// Fills in the business's currencies and time zone that numbers, money and
// times are formatted with, while a person is signed in. What this till has
// cached comes first (the tender settings, the time zone of its number
// range), so that a till offline still writes the business's own currencies;
// then the server's currency configuration, read again once it is five
// minutes old, and the time zone that each warm-up and business profile the
// server sends names. A failed read keeps what is there.
import type { QueryClient } from "@tanstack/react-query";
import type { CurrencyConfig } from "../../domain/lib/currency-config";
import { readCurrencyConfig } from "../../domain/offline/tender-settings";
import { setBusinessTimeZone, setCurrencyConfig } from "../../platform/format/currency-config";
import { procedureKey } from "../../platform/server/query-client";

export const CURRENCY_CONFIG_FRESH_MS = 300_000;

export interface BusinessFormatSources {
  queryClient: QueryClient;
  fetchCurrencyConfig: () => Promise<unknown>;
  /** This till's cached currencies and number-range time zone, if it has them. */
  cached: () => Promise<{ currency: CurrencyConfig | null; timeZone: string | null }>;
}

const CURRENCY_KEY = procedureKey("business.currencyConfig.get");
const PROFILE_KEY = procedureKey("business.profile");

const sameKey = (key: readonly unknown[], wanted: readonly unknown[]) => key.length === wanted.length && key[0] === wanted[0];

function applyCurrency(value: unknown): void {
  const currency = readCurrencyConfig(value);
  if (currency) setCurrencyConfig(currency);
}

function applyTimeZone(value: unknown): void {
  if (typeof value === "string" && value.trim() !== "") setBusinessTimeZone(value);
}

/** The time zone a warm-up answer names, for the warm-up's own caller to pass on. */
export function followWarmupTimeZone<T>(answer: T): T {
  applyTimeZone((answer as { numbering?: { timeZone?: unknown } } | null)?.numbering?.timeZone);
  return answer;
}

/** Starts following; the answer stops it. */
export function followBusinessFormat(sources: BusinessFormatSources): () => void {
  const { queryClient } = sources;
  let stopped = false;
  const readCurrency = () =>
    queryClient
      .fetchQuery({ queryKey: CURRENCY_KEY, queryFn: sources.fetchCurrencyConfig, staleTime: CURRENCY_CONFIG_FRESH_MS })
      .then((value) => !stopped && applyCurrency(value))
      .catch(() => undefined);
  void sources
    .cached()
    .then(({ currency, timeZone }) => {
      if (stopped) return;
      if (currency) setCurrencyConfig(currency);
      applyTimeZone(timeZone);
    })
    .catch(() => undefined)
    .then(readCurrency);
  const again = setInterval(() => void readCurrency(), CURRENCY_CONFIG_FRESH_MS);
  const stopListening = queryClient.getQueryCache().subscribe((event) => {
    if (event.type !== "updated" || event.action.type !== "success") return;
    const key = event.query.queryKey as readonly unknown[];
    if (sameKey(key, CURRENCY_KEY)) applyCurrency(event.action.data);
    else if (sameKey(key, PROFILE_KEY)) applyTimeZone((event.action.data as { timezone?: unknown } | null)?.timezone);
  });
  return () => {
    stopped = true;
    clearInterval(again);
    stopListening();
  };
}
