// What the server booked against what the till rang: receipt number, time,
// totals, rate, stock shortfalls and the fate of the order the basket came
// from. Amounts are compared as exact decimals, never as floating point.
import type { SyncDiscrepancy } from "../records";

export function findDiscrepancies(sale: unknown, answer: unknown): SyncDiscrepancy[] {
  void [sale, answer];
  throw new Error("not built yet");
}
