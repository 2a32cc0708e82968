// The sizes chooser's order: which attributes of a product's variants are
// filters and which is the grid, the order of their values, the first
// filters chosen, and the order of the variants in the grid.

export interface ChooserVariant {
  id: string;
  attributes: Record<string, string>;
  /** The cheapest price the variant sells at. */
  price: number;
  available: boolean;
}

/** Numbers numerically when both values are numbers, else alphabetically ignoring case. */
export function compareChoiceValues(a: string, b: string): number {
  const x = Number(a);
  const y = Number(b);
  if (a.trim() !== "" && b.trim() !== "" && Number.isFinite(x) && Number.isFinite(y)) return x - y;
  return a.localeCompare(b, undefined, { sensitivity: "base" });
}

/** The attributes, fewest distinct values first: all but the last are filters, the last is the grid. */
export function attributeOrder(variants: readonly ChooserVariant[]): string[] {
  const values = new Map<string, Set<string>>();
  for (const variant of variants) {
    for (const [name, value] of Object.entries(variant.attributes)) {
      if (!values.has(name)) values.set(name, new Set());
      values.get(name)!.add(value);
    }
  }
  // A stable sort keeps the first-seen order between attributes of equal size.
  return [...values.keys()].sort((a, b) => values.get(a)!.size - values.get(b)!.size);
}

/** The values of an attribute among the variants, in order. */
export function valuesOf(variants: readonly ChooserVariant[], attribute: string): string[] {
  const seen = new Set<string>();
  for (const variant of variants) {
    const value = variant.attributes[attribute];
    if (value !== undefined) seen.add(value);
  }
  return [...seen].sort(compareChoiceValues);
}

const matches = (variant: ChooserVariant, chosen: Readonly<Record<string, string>>) =>
  Object.entries(chosen).every(([name, value]) => variant.attributes[name] === value);

/** For each filter in order, the first value that still leaves an available variant, else its first value. */
export function initialFilters(variants: readonly ChooserVariant[], filters: readonly string[]): Record<string, string> {
  const chosen: Record<string, string> = {};
  for (const filter of filters) {
    const values = valuesOf(
      variants.filter((v) => matches(v, chosen)),
      filter,
    );
    const pick = values.find((value) => variants.some((v) => v.available && matches(v, { ...chosen, [filter]: value }))) ?? values[0];
    if (pick !== undefined) chosen[filter] = pick;
  }
  return chosen;
}

/** Choosing a filter's value resets each later filter to its first value that exists. */
export function chooseFilter(
  variants: readonly ChooserVariant[],
  filters: readonly string[],
  chosen: Readonly<Record<string, string>>,
  filter: string,
  value: string,
): Record<string, string> {
  const at = filters.indexOf(filter);
  const next: Record<string, string> = {};
  for (const earlier of filters.slice(0, at)) if (chosen[earlier] !== undefined) next[earlier] = chosen[earlier]!;
  next[filter] = value;
  for (const later of filters.slice(at + 1)) {
    const first = valuesOf(
      variants.filter((v) => matches(v, next)),
      later,
    )[0];
    if (first !== undefined) next[later] = first;
  }
  return next;
}

/** The grid: the variants matching the filters, cheapest first, then by the grid attribute's value. */
export function gridVariants(
  variants: readonly ChooserVariant[],
  chosen: Readonly<Record<string, string>>,
  gridAttribute: string | undefined,
): ChooserVariant[] {
  return variants
    .filter((v) => matches(v, chosen))
    .sort(
      (a, b) => a.price - b.price || compareChoiceValues(a.attributes[gridAttribute ?? ""] ?? "", b.attributes[gridAttribute ?? ""] ?? ""),
    );
}
