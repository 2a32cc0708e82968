// A list page's state in the address: each search parameter is read by its
// own reader, and a parameter that is missing or malformed takes that
// reader's fallback on its own, without dropping the others. What the page
// writes back leaves out every value equal to its fallback, so the address
// of an untouched list stays bare.
//
//   const ordersSearch = searchState({
//     status: oneOf(["all", "draft", "posted"], "all"),
//     search: text(""),
//     page: wholeNumber(1, { min: 1 }),
//     from: isoDay(null),
//   });
//   createRoute({ ..., validateSearch: ordersSearch.read });
//   navigate({ search: ordersSearch.write({ ...current, status: "draft" }) });

/** Reads one parameter, giving its fallback for anything it cannot take. */
export interface SearchParam<T> {
  readonly fallback: T;
  read(raw: unknown): T;
}

type Values<S extends Record<string, SearchParam<unknown>>> = { [K in keyof S]: S[K]["fallback"] };

export interface SearchState<S extends Record<string, SearchParam<unknown>>> {
  /** Every parameter of the schema, each read on its own (a route's `validateSearch`). */
  read(raw: Record<string, unknown>): Values<S>;
  /** The values to put in the address: those equal to their fallback are left out. */
  write(values: Partial<Values<S>>): Partial<Values<S>>;
  readonly fallbacks: Values<S>;
}

export function searchState<S extends Record<string, SearchParam<unknown>>>(schema: S): SearchState<S> {
  const names = Object.keys(schema) as (keyof S & string)[];
  const fallbacks = Object.fromEntries(names.map((name) => [name, schema[name]!.fallback])) as Values<S>;
  return {
    fallbacks,
    read: (raw) => Object.fromEntries(names.map((name) => [name, schema[name]!.read(raw?.[name])])) as Values<S>,
    write: (values) => {
      const out: Partial<Values<S>> = {};
      for (const name of names) {
        const value = values[name];
        if (value !== undefined && value !== schema[name]!.fallback) out[name] = value;
      }
      return out;
    },
  };
}

/** One of the listed texts. */
export function oneOf<const T extends string>(values: readonly T[], fallback: T): SearchParam<T> {
  return { fallback, read: (raw) => (typeof raw === "string" && (values as readonly string[]).includes(raw) ? (raw as T) : fallback) };
}

/** Free text, kept as typed; anything else (a number the router parsed, a list) reads as the fallback. */
export function text(fallback = "", { maxLength = 500 } = {}): SearchParam<string> {
  return { fallback, read: (raw) => (typeof raw === "string" && raw.length <= maxLength ? raw : fallback) };
}

/** A whole number within bounds; the router may hand it as a number or as its digits. */
export function wholeNumber<T extends number | null>(
  fallback: T,
  { min = 0, max = Number.MAX_SAFE_INTEGER } = {},
): SearchParam<number | T> {
  return {
    fallback,
    read: (raw) => {
      const value = typeof raw === "number" ? raw : typeof raw === "string" && /^-?\d{1,15}$/.test(raw) ? Number(raw) : NaN;
      return Number.isSafeInteger(value) && value >= min && value <= max ? value : fallback;
    },
  };
}

/** A number from a short list (a page size). */
export function oneOfNumbers<const T extends number>(values: readonly T[], fallback: T): SearchParam<T> {
  const whole = wholeNumber(fallback);
  return { fallback, read: (raw) => ((values as readonly number[]).includes(whole.read(raw)) ? (whole.read(raw) as T) : fallback) };
}

function isRealDay(day: string): boolean {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(day);
  if (!match) return false;
  const [year, month, date] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const at = new Date(Date.UTC(year, month - 1, date));
  return at.getUTCFullYear() === year && at.getUTCMonth() === month - 1 && at.getUTCDate() === date;
}

/** A calendar day written YYYY-MM-DD that exists ("2026-02-30" does not). */
export function isoDay<T extends string | null>(fallback: T): SearchParam<string | T> {
  return { fallback, read: (raw) => (typeof raw === "string" && isRealDay(raw) ? raw : fallback) };
}

/** A yes/no switch: true, false, or their texts. */
export function flag(fallback: boolean): SearchParam<boolean> {
  return {
    fallback,
    read: (raw) => (raw === true || raw === "true" ? true : raw === false || raw === "false" ? false : fallback),
  };
}

/** An id or other opaque token, optional. */
export function optionalId(): SearchParam<string | null> {
  return { fallback: null, read: (raw) => (typeof raw === "string" && /^[\w.:-]{1,128}$/.test(raw) ? raw : null) };
}
