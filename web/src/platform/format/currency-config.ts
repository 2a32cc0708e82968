// The business's two currencies and its time zone, as formatting uses them.
// The page's loops fill these in once a person signs in, from the till's
// cache and then the server; until then the defaults hold.
import { create } from "zustand";
import type { CurrencyConfig } from "../../domain/lib/currency-config";

export const DEFAULT_CURRENCY_CONFIG: CurrencyConfig = {
  primary: "USD",
  secondary: "LBP",
  primaryLocale: "en-US",
  secondaryLocale: "en-US",
  primaryDecimals: 2,
  secondaryDecimals: 0,
};

export const DEFAULT_TIME_ZONE = "Asia/Beirut";

interface BusinessFormatState {
  currency: CurrencyConfig;
  timeZone: string;
}

export const useBusinessFormat = create<BusinessFormatState>(() => ({
  currency: DEFAULT_CURRENCY_CONFIG,
  timeZone: DEFAULT_TIME_ZONE,
}));

/** The business's currencies now, for code outside a render. */
export function businessCurrency(): CurrencyConfig {
  return useBusinessFormat.getState().currency;
}

export function setCurrencyConfig(currency: CurrencyConfig): void {
  useBusinessFormat.setState({ currency });
}

export function setBusinessTimeZone(timeZone: string | null | undefined): void {
  useBusinessFormat.setState({ timeZone: timeZone || DEFAULT_TIME_ZONE });
}
