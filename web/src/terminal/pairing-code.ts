// The pairing code an administrator gives a till: 8 characters from an
// alphabet without the look-alikes O, 0, I, 1 and L, shown as "XXXX-XXXX".
export const PAIRING_ALPHABET = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
export const PAIRING_CODE_LENGTH = 8;

export type PairingCodeProblem = "length" | "alphabet";

/** As typed, with spaces and dashes dropped and letters upper-cased. */
export function normalizePairingCode(text: string): string {
  return text.replace(/[\s-]+/g, "").toUpperCase();
}

export function pairingCodeProblem(code: string): PairingCodeProblem | null {
  const characters = [...code];
  if (characters.length !== PAIRING_CODE_LENGTH) return "length";
  return characters.every((ch) => PAIRING_ALPHABET.includes(ch)) ? null : "alphabet";
}

export function isPlausibleCode(code: string): boolean {
  return pairingCodeProblem(code) === null;
}
