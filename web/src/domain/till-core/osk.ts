// What the on-screen keyboard's keys do to a text field, over the field's
// value, selection and maximum length; the panel applies the answer through
// the field's own value setter.

export interface FieldState {
  value: string;
  /** The selection, or the caret when both are equal; null when it cannot be read. */
  selectionStart: number | null;
  selectionEnd: number | null;
  /** The field's maximum length; null or negative when it has none. */
  maxLength?: number | null;
}

export interface FieldEdit {
  value: string;
  caret: number;
}

function selection(field: FieldState): { start: number; end: number } | null {
  if (field.selectionStart === null || field.selectionEnd === null) return null;
  const start = Math.max(0, Math.min(field.selectionStart, field.selectionEnd, field.value.length));
  return { start, end: Math.min(field.value.length, Math.max(field.selectionStart, field.selectionEnd)) };
}

/** Types text over the selection (or at the caret, or at the end); null when the field's maximum length refuses it. */
export function insertText(field: FieldState, text: string): FieldEdit | null {
  const at = selection(field) ?? { start: field.value.length, end: field.value.length };
  const value = field.value.slice(0, at.start) + text + field.value.slice(at.end);
  if (field.maxLength != null && field.maxLength >= 0 && value.length > field.maxLength) return null;
  return { value, caret: at.start + text.length };
}

/** Deletes the selection, else the character before the caret, else the last character; null when nothing changes. */
export function backspace(field: FieldState): FieldEdit | null {
  const at = selection(field);
  if (!at) return field.value === "" ? null : { value: field.value.slice(0, -1), caret: field.value.length - 1 };
  if (at.start !== at.end) return { value: field.value.slice(0, at.start) + field.value.slice(at.end), caret: at.start };
  if (at.start === 0) return null;
  return { value: field.value.slice(0, at.start - 1) + field.value.slice(at.start), caret: at.start - 1 };
}

/** Empties the field; null when it already is empty. */
export function clearField(field: FieldState): FieldEdit | null {
  return field.value === "" ? null : { value: "", caret: 0 };
}
