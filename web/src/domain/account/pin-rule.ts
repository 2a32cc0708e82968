// The PIN rule every form that sets a PIN applies: 4 to 6 digits, and none
// that a stranger would try first.

export type PinProblem = "format" | "tooEasy";

const RUNS = ["01234567890", "09876543210"];

/** Why the PIN cannot be used, or null. */
export function pinProblem(pin: string): PinProblem | null {
  if (!/^[0-9]{4,6}$/.test(pin)) return "format";
  const repeated = /^([0-9])\1+$/.test(pin);
  const run = RUNS.some((digits) => digits.includes(pin));
  const year = /^(19|20)[0-9]{2}$/.test(pin);
  return repeated || run || year ? "tooEasy" : null;
}

/** A current PIN typed to confirm a removal only has to have the PIN's shape. */
export function pinShapeValid(pin: string): boolean {
  return /^[0-9]{4,6}$/.test(pin);
}
