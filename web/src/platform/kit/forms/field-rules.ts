// A form's field rules, each with the exact sentence the page shows under
// the field. A field's rules run in order and the first that fails speaks;
// every rule but `required` lets an empty field pass, so "optional, but a
// number when given" is simply a rule without `required`. Numbers are read
// as decimal text and compared exactly, never through binary floats.
//
//   const rules: FormRules<RoleForm> = {
//     name: [required("Name is required")],
//     discountPercent: [decimalBetween("0", "100", "Must be between 0 and 100")],
//     end: [required("End date is required"), onOrAfter("start", "End date must be on or after the start date")],
//   };
//   const errors = validateForm(rules, values);   // { end: "End date is required" }
import { compareDecimal } from "../../../../../contract/rules/decimal";

export type FieldValue = string | number | boolean | null | undefined;

/** A failed rule's sentence, or null when the value passes. */
export type FieldRule<Values> = (value: FieldValue, values: Values) => string | null;

export type FormRules<Values> = { [K in keyof Values]?: readonly FieldRule<Values>[] };
export type FormErrors<Values> = { [K in keyof Values]?: string };

function isEmpty(value: FieldValue): boolean {
  return value === null || value === undefined || (typeof value === "string" && value.trim() === "") || value === false;
}

function asText(value: FieldValue): string {
  return typeof value === "number" ? String(value) : typeof value === "string" ? value.trim() : "";
}

const DECIMAL_TEXT = /^-?(?:\d+(?:\.\d*)?|\.\d+)$/;

export function required<V>(message: string): FieldRule<V> {
  return (value) => (isEmpty(value) ? message : null);
}

export function maxLength<V>(max: number, message: string): FieldRule<V> {
  return (value) => (!isEmpty(value) && asText(value).length > max ? message : null);
}

export function minLength<V>(min: number, message: string): FieldRule<V> {
  return (value) => (!isEmpty(value) && asText(value).length < min ? message : null);
}

export function matches<V>(pattern: RegExp, message: string): FieldRule<V> {
  return (value) => (!isEmpty(value) && !pattern.test(asText(value)) ? message : null);
}

/** Decimal text (an optional minus, digits, a point), within at most `decimals` places when given. */
export function decimal<V>(message: string, { decimals }: { decimals?: number } = {}): FieldRule<V> {
  return (value) => {
    if (isEmpty(value)) return null;
    const text = asText(value);
    if (!DECIMAL_TEXT.test(text)) return message;
    const places = text.includes(".") ? text.length - text.indexOf(".") - 1 : 0;
    return decimals !== undefined && places > decimals ? message : null;
  };
}

/** At least `min` ("Must be a positive number" for 0 or more); text that is no number fails too. */
export function decimalAtLeast<V>(min: string, message: string): FieldRule<V> {
  return (value) => {
    if (isEmpty(value)) return null;
    const text = asText(value);
    return DECIMAL_TEXT.test(text) && compareDecimal(text, min) >= 0 ? null : message;
  };
}

/** Above `min`, not equal to it ("Must be greater than zero"). */
export function decimalAbove<V>(min: string, message: string): FieldRule<V> {
  return (value) => {
    if (isEmpty(value)) return null;
    const text = asText(value);
    return DECIMAL_TEXT.test(text) && compareDecimal(text, min) > 0 ? null : message;
  };
}

export function decimalBetween<V>(min: string, max: string, message: string): FieldRule<V> {
  return (value) => {
    if (isEmpty(value)) return null;
    const text = asText(value);
    return DECIMAL_TEXT.test(text) && compareDecimal(text, min) >= 0 && compareDecimal(text, max) <= 0 ? null : message;
  };
}

/** A whole number of at least `min` ("2.5" seats is refused, not rounded). */
export function wholeAtLeast<V>(min: number, message: string): FieldRule<V> {
  return (value) => {
    if (isEmpty(value)) return null;
    const text = asText(value);
    return /^-?\d{1,15}$/.test(text) && Number(text) >= min ? null : message;
  };
}

const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export function email<V>(message: string): FieldRule<V> {
  return matches(EMAIL, message);
}

/** A calendar day (YYYY-MM-DD) on or after another field's; either empty passes (their own `required` speaks). */
export function onOrAfter<V>(other: keyof V, message: string): FieldRule<V> {
  return (value, values) => {
    const start = asText(values[other] as FieldValue);
    const end = asText(value);
    return start && end && end < start ? message : null;
  };
}

/** Every failing field with its first failing rule's sentence. */
export function validateForm<Values>(rules: FormRules<Values>, values: Values): FormErrors<Values> {
  const errors: FormErrors<Values> = {};
  for (const field of Object.keys(rules) as (keyof Values)[]) {
    for (const rule of rules[field] ?? []) {
      const message = rule(values[field] as FieldValue, values);
      if (message !== null) {
        errors[field] = message;
        break;
      }
    }
  }
  return errors;
}

export function hasErrors<Values>(errors: FormErrors<Values>): boolean {
  return Object.values(errors).some((message) => message !== undefined);
}
