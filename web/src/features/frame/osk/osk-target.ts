// The on-screen keyboard's hold on the page: which element it types into,
// whether that field is numeric, and typing into it the way a real key
// would, through the field's own value setter and an "input" event, so that
// the page's form state follows. What a key does to the value is
// till-core's (osk.ts).
import { backspace, clearField, insertText, type FieldEdit, type FieldState } from "../../../domain/till-core/osk";

export type TargetField = HTMLInputElement | HTMLTextAreaElement;

const TEXT_TYPES = new Set(["text", "search", "tel", "url", "email", "password", "number"]);
const NUMERIC_MODES = new Set(["numeric", "decimal", "tel"]);

/** The element the keyboard types into: an enabled, writable text area or text-like input. */
export function targetField(element: Element | null): TargetField | null {
  if (element instanceof HTMLTextAreaElement) return element.disabled || element.readOnly ? null : element;
  if (!(element instanceof HTMLInputElement)) return null;
  if (!TEXT_TYPES.has(element.type) || element.disabled || element.readOnly) return null;
  return element;
}

/** A field whose input mode or type asks for digits; a text area never does. */
export function isNumericField(field: TargetField): boolean {
  if (!(field instanceof HTMLInputElement)) return false;
  return NUMERIC_MODES.has(field.inputMode) || field.type === "number" || field.type === "tel";
}

function selectionOf(field: TargetField): { start: number | null; end: number | null } {
  // Inputs of type number (and email) throw or answer null: the caret cannot be read there.
  try {
    return { start: field.selectionStart, end: field.selectionEnd };
  } catch {
    return { start: null, end: null };
  }
}

function stateOf(field: TargetField): FieldState {
  const { start, end } = selectionOf(field);
  return { value: field.value, selectionStart: start, selectionEnd: end, maxLength: field.maxLength };
}

function apply(field: TargetField, edit: FieldEdit | null): void {
  if (!edit) return;
  // React tracks the value it last set: going through the prototype's setter
  // makes the "input" event count as a change it did not make.
  const prototype = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(prototype, "value")?.set?.call(field, edit.value);
  field.dispatchEvent(new Event("input", { bubbles: true }));
  try {
    field.setSelectionRange(edit.caret, edit.caret);
  } catch {
    // Fields whose caret cannot be set keep it where the browser puts it.
  }
}

export function typeInto(field: TargetField, text: string): void {
  apply(field, insertText(stateOf(field), text));
}

export function backspaceIn(field: TargetField): void {
  apply(field, backspace(stateOf(field)));
}

export function clearIn(field: TargetField): void {
  apply(field, clearField(stateOf(field)));
}

/** Enter as a real key sends it: a line break in a text area, or the form's submission, unless a handler took the key. */
export function pressEnter(field: TargetField): void {
  const init = { key: "Enter", code: "Enter", bubbles: true, cancelable: true };
  const taken = !field.dispatchEvent(new KeyboardEvent("keydown", init));
  field.dispatchEvent(new KeyboardEvent("keyup", init));
  if (taken) return;
  if (field instanceof HTMLTextAreaElement) typeInto(field, "\n");
  else field.form?.requestSubmit();
}
