// The rules a typed e-mail address, PIN and password must meet, shared by
// the sign-in screens and the people forms.

/** One "@" with text before it and a dot in the text after it, no white space. */
export function isValidEmail(text: string): boolean {
  return /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(text.trim());
}

/** Each problem's sentence is "signIn.rules.pinLength" or "signIn.rules.pinTooEasy" of "auth". */
export type PinProblem = "length" | "tooEasy";

const RUNS = ["01234567890", "09876543210"];

/** Why a new PIN cannot be used, or null when it can. */
export function pinProblem(pin: string): PinProblem | null {
  if (!/^[0-9]{4,6}$/.test(pin)) return "length";
  if (/^(\d)\1+$/.test(pin)) return "tooEasy";
  if (RUNS.some((run) => run.includes(pin))) return "tooEasy";
  if (pin.length === 4 && Number(pin) >= 1900 && Number(pin) <= 2099) return "tooEasy";
  return null;
}

export const PASSWORD_MIN_LENGTH = 10;

export interface PasswordCheck {
  key: "length" | "upper" | "lower" | "digit" | "symbol";
  met: boolean;
}

/** The checklist shown beside a password as it is typed; items are "signIn.rules.password.<key>". */
export function passwordChecklist(password: string): PasswordCheck[] {
  return [
    { key: "length", met: password.length >= PASSWORD_MIN_LENGTH },
    { key: "upper", met: /\p{Lu}/u.test(password) },
    { key: "lower", met: /\p{Ll}/u.test(password) },
    { key: "digit", met: /[0-9]/.test(password) },
    { key: "symbol", met: /[^\w\s]/.test(password) },
  ];
}
