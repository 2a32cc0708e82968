// The password policy every form that sets a password applies: the checks in
// the order their sentences are shown, and the checklist variant that marks
// each requirement met or not.

export const PASSWORD_MIN_LENGTH = 10;

export type PasswordRequirement = "minLength" | "uppercase" | "lowercase" | "number" | "symbol";

const TESTS: readonly [PasswordRequirement, (password: string) => boolean][] = [
  ["minLength", (p) => [...p].length >= PASSWORD_MIN_LENGTH],
  ["uppercase", (p) => /[A-Z]/.test(p)],
  ["lowercase", (p) => /[a-z]/.test(p)],
  ["number", (p) => /[0-9]/.test(p)],
  // A symbol is neither a word character nor white space.
  ["symbol", (p) => /[^\w\s]/.test(p)],
];

/** The first requirement the password misses, in the policy's order; null when it passes. */
export function passwordProblem(password: string): PasswordRequirement | null {
  return TESTS.find(([, test]) => !test(password))?.[0] ?? null;
}

export interface ChecklistEntry {
  requirement: PasswordRequirement;
  met: boolean;
  /** The minimum, for `minLength`. */
  value?: number;
}

export function passwordChecklist(password: string): ChecklistEntry[] {
  return TESTS.map(([requirement, test]) =>
    requirement === "minLength" ? { requirement, met: test(password), value: PASSWORD_MIN_LENGTH } : { requirement, met: test(password) },
  );
}
