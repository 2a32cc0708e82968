// The fingerprint of a basket's lines, in the form the server works it out.
import { cartFingerprint } from "../../../../../contract/rules/cart-fingerprint";
import type { LocalCartLine } from "../records";

type FingerprintedLine = Pick<LocalCartLine, "itemId" | "variantId" | "quantity" | "packConfigId"> & {
  modifiers?: readonly { optionId?: unknown }[] | null;
};

/** 16 lower-case hex digits; the same for the same lines in any order. */
export function basketFingerprint(lines: readonly FingerprintedLine[]): string {
  return cartFingerprint(
    lines.map((line) => ({
      ...line,
      modifierOptionIds: (line.modifiers ?? []).map((m) => m?.optionId).filter((id): id is string => typeof id === "string"),
    })),
  );
}
