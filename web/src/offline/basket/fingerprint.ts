// The fingerprint of a basket's lines: what the till and the server compare
// to tell whether a server cart is still the one the till copied. Line order
// does not matter; quantities, packs and options do.

export interface FingerprintLine {
  itemId?: string | null;
  variantId?: string | null;
  quantity?: number | null;
  packConfigId?: string | null;
  modifiers?: readonly { optionId?: string | null }[] | null;
}

const FNV_PRIME = 16777619;
const OFFSETS = [2166136261, 84696351] as const;

function fnv1a(text: string, offset: number): string {
  let hash = offset >>> 0;
  for (let i = 0; i < text.length; i++) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, FNV_PRIME) >>> 0;
  }
  return hash.toString(16).padStart(8, "0");
}

function lineText(line: FingerprintLine): string {
  const options = [...new Set((line.modifiers ?? []).map((m) => m?.optionId).filter((id): id is string => typeof id === "string"))];
  return [line.itemId ?? "", line.variantId ?? "", String(Number(line.quantity ?? 0)), line.packConfigId ?? "", options.sort().join(",")].join("|");
}

/** 16 lower-case hex digits. */
export function cartFingerprint(lines: readonly FingerprintLine[]): string {
  const text = lines.map(lineText).sort().join(";");
  return OFFSETS.map((offset) => fnv1a(text, offset)).join("");
}
