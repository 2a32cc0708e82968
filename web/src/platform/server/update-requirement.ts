// The server's request that this till update: read from the answer header
// "x-tivra-till-update" ("minimum=<version>; from=<date>") and from a 426
// answer, which refuses this version outright.
import { create } from "zustand";
import { APP_VERSION } from "../config/build";

export const UPDATE_HEADER = "x-tivra-till-update";
export const FEATURE_GATE_VERSION = "0.4.10";

export interface UpdateRequirement {
  minimum: string;
  from: string;
}

interface UpdateRequirementState {
  requirement: UpdateRequirement | null;
  refused: boolean;
}

export const useUpdateRequirement = create<UpdateRequirementState>(() => ({ requirement: null, refused: false }));

/** Three parts of 1 to 6 digits; anything else is not a version. */
export function parseVersion(text: string): [number, number, number] | null {
  const match = /^(\d{1,6})\.(\d{1,6})\.(\d{1,6})$/.exec(text.trim());
  return match ? [Number(match[1]), Number(match[2]), Number(match[3])] : null;
}

/** Negative, zero or positive, part by part; null when either is no version. */
export function compareVersions(a: string, b: string): number | null {
  const x = parseVersion(a);
  const y = parseVersion(b);
  if (!x || !y) return null;
  for (let i = 0; i < 3; i++) if (x[i] !== y[i]) return x[i]! - y[i]!;
  return 0;
}

export function isAtFeatureGate(version: string = APP_VERSION): boolean {
  return (compareVersions(version, FEATURE_GATE_VERSION) ?? -1) >= 0;
}

export function parseUpdateHeader(value: string | null | undefined): UpdateRequirement | null {
  if (!value) return null;
  const fields = new Map<string, string>();
  for (const part of value.split(";")) {
    const at = part.indexOf("=");
    if (at < 0) continue;
    fields.set(part.slice(0, at).trim(), part.slice(at + 1).trim());
  }
  const minimum = fields.get("minimum");
  const from = fields.get("from");
  if (!minimum || !parseVersion(minimum) || !from || Number.isNaN(Date.parse(from))) return null;
  return { minimum: minimum.trim(), from };
}

/** Applied to every answer of the server client and of session renewal. */
export function readUpdateHeader(answer: { status: number; headers: Pick<Headers, "get"> }): void {
  const parsed = parseUpdateHeader(answer.headers.get(UPDATE_HEADER));
  const { requirement, refused } = useUpdateRequirement.getState();
  if (answer.status === 426) {
    useUpdateRequirement.setState({ refused: true, requirement: parsed ?? requirement });
  } else if (parsed && (parsed.minimum !== requirement?.minimum || parsed.from !== requirement?.from)) {
    useUpdateRequirement.setState({ requirement: parsed });
  } else if (!parsed && answer.status >= 200 && answer.status < 300 && (requirement || refused)) {
    useUpdateRequirement.setState({ requirement: null, refused: false });
  }
}

export const updateRequirementStore = useUpdateRequirement;

/** The lowest version the server asks for, if it asks for one. */
export function requiredMinimum(): string | null {
  return useUpdateRequirement.getState().requirement?.minimum ?? null;
}
