// The pairing code an administrator gives a till: 8 characters from an
// alphabet without the look-alikes O, 0, I, 1 and L, shown as "XXXX-XXXX".
export const PAIRING_ALPHABET = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
export const PAIRING_CODE_LENGTH = 8;

export type PairingCodeProblem = "length" | "alphabet";

// Pasted codes carry what the eye does not see: full-width letters and
// digits (folded by NFKC), the digits of Arabic keyboards, zero-width and
// other format characters, no-break spaces and every kind of dash.
const ARABIC_INDIC_ZERO = 0x0660;
const EXTENDED_ARABIC_INDIC_ZERO = 0x06f0;
const SEPARATORS = /[\s\p{Cf}\p{Pd}\u2212]+/gu;

function westernDigits(text: string): string {
  return text
    .replace(/[\u0660-\u0669]/g, (digit) => String(digit.charCodeAt(0) - ARABIC_INDIC_ZERO))
    .replace(/[\u06f0-\u06f9]/g, (digit) => String(digit.charCodeAt(0) - EXTENDED_ARABIC_INDIC_ZERO));
}

/** As typed or pasted, with separators and invisible characters dropped and letters upper-cased. */
export function normalizePairingCode(text: string): string {
  return westernDigits(text.normalize("NFKC")).replace(SEPARATORS, "").toUpperCase();
}

export function pairingCodeProblem(code: string): PairingCodeProblem | null {
  const characters = [...code];
  if (characters.length !== PAIRING_CODE_LENGTH) return "length";
  return characters.every((ch) => PAIRING_ALPHABET.includes(ch)) ? null : "alphabet";
}

export function isPlausibleCode(code: string): boolean {
  return pairingCodeProblem(code) === null;
}
