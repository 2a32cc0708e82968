// The business's two currencies as money is written in them: each one's
// code, the locale its amounts are written in and its decimals, as the
// server sends them with the tender settings.
import type { TillTenderSettings } from "../../../../contract/server";

export type CurrencyConfig = TillTenderSettings["currencyConfig"];
