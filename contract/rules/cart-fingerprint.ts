// The fingerprint of a cart's lines, which the till and the server both work
// out to tell whether a server cart is still the one the till copied (the
// hand-back of superseded carts). Line order does not matter; items,
// quantities, packs and options do. The server stand-in imports it too.

export interface FingerprintLine {
  itemId?: string | null;
  variantId?: string | null;
  quantity?: number | null;
  packConfigId?: string | null;
  modifierOptionIds?: readonly string[] | null;
}

const FNV_PRIME = 16777619;
const OFFSETS = [2166136261, 84696351] as const;

/** 32-bit FNV-1a over the UTF-16 code units, as 8 hex digits. */
function fnv1a(text: string, offset: number): string {
  let hash = offset >>> 0;
  for (let i = 0; i < text.length; i++) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, FNV_PRIME) >>> 0;
  }
  return hash.toString(16).padStart(8, "0");
}

function lineText(line: FingerprintLine): string {
  const options = [...new Set(line.modifierOptionIds ?? [])].sort().join(",");
  return [line.itemId ?? "", line.variantId ?? "", String(Number(line.quantity ?? 0)), line.packConfigId ?? "", options].join("|");
}

/** 16 lower-case hex digits. */
export function cartFingerprint(lines: readonly FingerprintLine[]): string {
  const text = lines.map(lineText).sort().join(";");
  return OFFSETS.map((offset) => fnv1a(text, offset)).join("");
}
