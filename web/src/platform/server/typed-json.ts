// The typed encoding of values on the wire. Names that would reach an
// object's prototype are refused both ways: an answer carrying one fails
// as unreadable rather than reshaping objects in the page.
import superjson from "superjson";

const FORBIDDEN_KEYS = new Set(["__proto__", "constructor", "prototype"]);

function forbiddenKeyIn(value: unknown, depth = 0): string | null {
  if (typeof value !== "object" || value === null || depth > 200) return null;
  if (Array.isArray(value)) {
    for (const item of value) {
      const found = forbiddenKeyIn(item, depth + 1);
      if (found) return found;
    }
    return null;
  }
  if (Object.getPrototypeOf(value) !== Object.prototype && Object.getPrototypeOf(value) !== null) return null;
  for (const key of Object.keys(value)) {
    // meta paths name properties joined by ".", so each segment counts
    if (key.split(".").some((segment) => FORBIDDEN_KEYS.has(segment))) return key;
    const found = forbiddenKeyIn((value as Record<string, unknown>)[key], depth + 1);
    if (found) return found;
  }
  return null;
}

function refuseForbidden(value: unknown, direction: string): void {
  const key = forbiddenKeyIn(value);
  if (key !== null) throw new Error(`The property name "${key}" is not allowed when ${direction}.`);
}

export const typedJson = {
  serialize(value: unknown): unknown {
    refuseForbidden(value, "encoding");
    return superjson.serialize(value);
  },
  deserialize(value: unknown): unknown {
    refuseForbidden(value, "decoding");
    return superjson.deserialize(value as Parameters<typeof superjson.deserialize>[0]);
  },
};
