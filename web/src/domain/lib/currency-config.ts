// The business's two currencies as money is written in them: each one's
// code, the locale its amounts are written in and its decimals.
export interface CurrencyConfig {
  primary: string;
  secondary: string | null;
  primaryLocale: string;
  secondaryLocale: string;
  primaryDecimals: number;
  secondaryDecimals: number;
}
