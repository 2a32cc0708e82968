// What the server would refuse of a sale rung offline, found before the
// money is taken: a sale the cashier was paid for and the server will never
// book is a sale the books lose. The bounds are the server's own
// (contract/server-limits.ts); each refusal says what to change.
import {
  LINE_QUANTITY_MAX,
  NOTE_MAX_CHARS,
  REQUEST_BODY_MAX_BYTES,
  SALE_LINES_MAX,
  saleLimitBreach,
} from "../../../../../contract/server-limits";
import { toReplayInput } from "../outbox/replay";
import { OfflineRefusal } from "../refusal-code";
import type { LocalCart } from "../records";

// Room for the batch's envelope around the replay request (its index, the
// other calls of the batch) within the server's body limit.
const ENVELOPE_ROOM_BYTES = 16 * 1024;

const count = (value: number) => value.toLocaleString("en-US");

/** Refuses a basket whose lines the server would not book. */
export function refuseWhatTheServerWouldNot(basket: LocalCart): void {
  const breach = saleLimitBreach(basket.lines);
  if (!breach) return;
  if (breach.kind === "tooManyLines") {
    throw new OfflineRefusal("serverLinesMax", { max: count(SALE_LINES_MAX), count: count(breach.lines) });
  }
  const product = basket.lines[breach.line]!.productName;
  if (breach.kind === "quantity") throw new OfflineRefusal("serverQuantity", { product, max: count(LINE_QUANTITY_MAX) });
  throw new OfflineRefusal("serverNoteTooLong", { product, max: count(NOTE_MAX_CHARS) });
}

/** Refuses a queued sale whose replay request is larger than the server reads. */
export function refuseTooLargeForTheServer(queued: unknown): void {
  const bytes = new TextEncoder().encode(JSON.stringify(toReplayInput(queued))).length;
  if (bytes + ENVELOPE_ROOM_BYTES > REQUEST_BODY_MAX_BYTES) throw new OfflineRefusal("serverSaleTooLarge");
}
