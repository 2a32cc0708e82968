// The back office's one decimal type: the till's exact decimals (shared with
// the stand-in in contract/rules) with the roundings, the margins and the
// readers of typed amounts that the back office's pages add to them.
export * from "../../../../contract/rules/decimal";
export * from "./rounding";
export * from "./tolerances";
export * from "./amount-input";
