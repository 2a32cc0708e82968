// The hand-back: once the server answers again, tell it which of its carts
// the till has superseded (sold, parked or cleared on the till), so that
// another till never opens an order this one already finished.
import type { BasketKey, HandBackCandidate, RetireSuperseded } from "./types";

export { noteSuperseded } from "./flags";

/** The carts the till superseded, from the outbox, the parked orders and the basket. */
export async function handBackCandidates(key: BasketKey): Promise<HandBackCandidate[]> {
  void key;
  throw new Error("not built yet");
}

/** Reports every pending superseded cart; raises the first failure that must be tried again. */
export async function handBackPending(key: BasketKey, retire: RetireSuperseded): Promise<void> {
  void key;
  void retire;
  throw new Error("not built yet");
}
