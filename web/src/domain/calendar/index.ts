// Calendar days in the business's time zone, the report ranges built from
// them, and the check and sentences that refuse a range.
export * from "./calendar-day";
export * from "./periods";
export * from "./range-check";
