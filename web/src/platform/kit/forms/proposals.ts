// What a form proposes for a field the person may still change: a slug
// that follows a name, a short code made from a name and free among those
// taken, and the next number of a numbered series.
//
//   slugFromName("Shift Lead ")              → "shift_lead_"
//   codeFromName("Ressources humaines", [], "DEPT") → "RESSOURCES-HUMAINES"
//   nextNumber(["EMP-007", "EMP-012", "X9"]) → "EMP-013"

/** Lower case, each run of white space to "_", then only a–z, 0–9 and "_" kept. */
export function slugFromName(name: string): string {
  return name
    .toLowerCase()
    .replace(/\s+/g, "_")
    .replace(/[^a-z0-9_]/g, "");
}

export const CODE_LENGTH = 20;

/**
 * Letters stripped of their accents, upper case, every run of anything but
 * A–Z and 0–9 to "-", no dash at either end, at most 20 characters; empty
 * gives `fallback`. A code already taken (whatever its case) gets "-2",
 * then "-3" and so on, until it is free.
 */
export function codeFromName(name: string, taken: readonly string[], fallback: string): string {
  const base =
    name
      .normalize("NFD")
      .replace(/\p{M}/gu, "")
      .toUpperCase()
      .replace(/[^A-Z0-9]+/g, "-")
      .replace(/^-+|-+$/g, "")
      .slice(0, CODE_LENGTH)
      .replace(/-+$/, "") || fallback;
  const used = new Set(taken.map((code) => code.toUpperCase()));
  if (!used.has(base)) return base;
  for (let suffix = 2; ; suffix++) {
    const candidate = `${base}-${suffix}`;
    if (!used.has(candidate)) return candidate;
  }
}

export const FIRST_NUMBER = "EMP-001";

/**
 * Of the numbers ending in digits, the one whose trailing digits are the
 * largest value gives the prefix and the width; the proposal is that value
 * plus one, padded to the width, stepping on while it is taken.
 */
export function nextNumber(existing: readonly string[], first: string = FIRST_NUMBER): string {
  let best: { prefix: string; width: number; value: bigint } | null = null;
  for (const number of existing) {
    const match = /^(.*?)(\d+)$/.exec(number);
    if (!match) continue;
    const value = BigInt(match[2]!);
    if (!best || value > best.value) best = { prefix: match[1]!, width: match[2]!.length, value };
  }
  if (!best) return first;
  const taken = new Set(existing);
  for (let value = best.value + 1n; ; value++) {
    const candidate = `${best.prefix}${value.toString().padStart(best.width, "0")}`;
    if (!taken.has(candidate)) return candidate;
  }
}
