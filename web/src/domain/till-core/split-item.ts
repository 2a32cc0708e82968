// A half-and-half item: one item made of several flavours, each part counting
// its share of a whole. The same flavour chosen twice adds its shares.

export type SplitCount = 2 | 4;

export interface SplitFlavour {
  variantId: string;
  name: string;
}

export interface SplitShare {
  variantId: string;
  name: string;
  fraction: number;
}

/** The shares the chosen parts make, one per flavour, in the order first chosen. */
export function splitShares(parts: readonly (SplitFlavour | null)[], count: SplitCount): SplitShare[] {
  const shares: SplitShare[] = [];
  for (const part of parts.slice(0, count)) {
    if (!part) continue;
    const known = shares.find((share) => share.variantId === part.variantId);
    if (known) known.fraction = Math.round((known.fraction + 1 / count) * 1e6) / 1e6;
    else shares.push({ variantId: part.variantId, name: part.name, fraction: 1 / count });
  }
  return shares;
}

/** Ready to send: every part chosen and at least two different flavours. */
export function splitReady(parts: readonly (SplitFlavour | null)[], count: SplitCount): boolean {
  return parts.slice(0, count).filter(Boolean).length === count && splitShares(parts, count).length >= 2;
}

/** A fraction as the menu writes it: ½, ⅓, ¼, ¾, else its value with up to four decimals. */
export function fractionText(fraction: number): string {
  if (Math.abs(fraction - 1 / 2) < 1e-6) return "½";
  if (Math.abs(fraction - 1 / 3) < 1e-3) return "⅓";
  if (Math.abs(fraction - 1 / 4) < 1e-6) return "¼";
  if (Math.abs(fraction - 3 / 4) < 1e-6) return "¾";
  return String(Math.round(fraction * 10000) / 10000);
}

/** Changing the number of parts keeps the flavours that still fit. */
export function resizeParts<P extends SplitFlavour>(parts: readonly (P | null)[], count: SplitCount): (P | null)[] {
  return Array.from({ length: count }, (_, i) => parts[i] ?? null);
}

/** The part a cashier fills next: the first empty one, else the last. */
export function firstEmptyPart(parts: readonly (SplitFlavour | null)[]): number {
  const at = parts.indexOf(null);
  return at < 0 ? parts.length - 1 : at;
}
