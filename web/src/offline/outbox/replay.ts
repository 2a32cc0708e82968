// The replay request of a queued sale and of a queued drawer movement: what
// the server needs to book them again. The till's quoted prices stay here;
// the server prices the lines itself.
import type { ReplayDrawerEventInput, ReplayQueuedSaleInput } from "../../../../contract/server";

/** The replay request of a queued sale (its payload, read as JSON). */
export function toReplayInput(sale: unknown): ReplayQueuedSaleInput {
  void sale;
  throw new Error("not built yet");
}

/** The replay request of a queued drawer movement (its payload, read as JSON). */
export function toDrawerReplayInput(event: unknown): ReplayDrawerEventInput {
  void event;
  throw new Error("not built yet");
}
