// The set-aside sales as a person may copy them out to settle another way:
// their payloads with everything that names or reaches the customer taken
// out, at every depth, so the copy can be pasted where customers' details
// must not go.
import { parseObject } from "../../domain/offline/history/sale-payload";
import type { OutboxEntry } from "../../domain/offline/records";

const PERSONAL = /customer|deliveryinfo|deliveryaddress|phone|email|address/i;

function withoutPersonal(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(withoutPersonal);
  if (typeof value !== "object" || value === null) return value;
  return Object.fromEntries(
    Object.entries(value)
      .filter(([key]) => !PERSONAL.test(key))
      .map(([key, inner]) => [key, withoutPersonal(inner)]),
  );
}

/** The receipt number a set-aside row goes by: its offline number, else its client request id. */
export function setAsideReceipt(entry: OutboxEntry): string {
  const number = parseObject(entry.payload)?.transactionNumber;
  return typeof number === "string" && number !== "" ? number : entry.clientRequestId;
}

/** The JSON (indented by two) of the rows' payloads without personal keys. */
export function setAsideCopy(entries: readonly OutboxEntry[]): string {
  const payloads = entries.map((entry) => {
    const payload = parseObject(entry.payload);
    return payload ? withoutPersonal(payload) : { receipt: setAsideReceipt(entry), unreadable: true };
  });
  return JSON.stringify(payloads, null, 2);
}
