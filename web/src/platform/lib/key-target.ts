// What a key press lands in, as the keyboard shortcuts weigh it: a text
// field (and whether it holds text), or another place where a person types
// (a list box, editable text), where plain keys are theirs and not a chord's.
import type { FieldContext } from "../../domain/till-core/shortcuts";

const TEXT_INPUT_TYPES = new Set(["text", "search", "tel", "url", "email", "password", "number"]);

export function keyTarget(target: EventTarget | null): FieldContext & { typing: boolean } {
  if (target instanceof HTMLTextAreaElement || (target instanceof HTMLInputElement && TEXT_INPUT_TYPES.has(target.type))) {
    return { inTextField: true, fieldHasText: target.value !== "", typing: true };
  }
  const typing = target instanceof HTMLSelectElement || (target instanceof HTMLElement && target.isContentEditable);
  return { inTextField: false, fieldHasText: false, typing };
}
