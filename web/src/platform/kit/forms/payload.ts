// What a form sends, made from what it holds: texts trimmed; an empty text
// sent as null (the server clears the field) or left out (the server keeps
// its own); on an edit, only the fields the person changed.
//
//   server.x.update.mutate({ id, ...onlyChanged(loaded, {
//     name: trimmed(form.name), notes: nullWhenEmpty(form.notes), ...omitWhenEmpty({ reference: form.reference }),
//   }) });
//
// Two values are the same when their JSON is (key order aside), so a list
// or an object of the form compares by content.

export function trimmed(text: string | null | undefined): string {
  return (text ?? "").trim();
}

/** The trimmed text, or null when nothing is left. */
export function nullWhenEmpty(text: string | null | undefined): string | null {
  const value = trimmed(text);
  return value === "" ? null : value;
}

/**
 * The fields with a value: texts trimmed, and those that are empty (or
 * undefined) left out. Null stays: it is a deliberate "clear this".
 */
export function omitWhenEmpty<T extends Record<string, unknown>>(fields: T): Partial<T> {
  const out: Partial<T> = {};
  for (const [name, value] of Object.entries(fields) as [keyof T, unknown][]) {
    if (value === undefined) continue;
    if (typeof value === "string") {
      if (value.trim() !== "") out[name] = value.trim() as T[keyof T];
    } else {
      out[name] = value as T[keyof T];
    }
  }
  return out;
}

function canonical(value: unknown): string {
  return JSON.stringify(value ?? null, (_key, inner: unknown) =>
    inner && typeof inner === "object" && !Array.isArray(inner)
      ? Object.fromEntries(Object.entries(inner as Record<string, unknown>).sort(([a], [b]) => a.localeCompare(b)))
      : inner,
  );
}

export function sameValue(a: unknown, b: unknown): boolean {
  return canonical(a) === canonical(b);
}

/** The fields of `current` whose value differs from `initial`'s (undefined in `current` is no change). */
export function onlyChanged<T extends Record<string, unknown>>(initial: Partial<T>, current: T): Partial<T> {
  const out: Partial<T> = {};
  for (const name of Object.keys(current) as (keyof T)[]) {
    if (current[name] !== undefined && !sameValue(initial[name], current[name])) out[name] = current[name];
  }
  return out;
}

/** Whether the form differs from what was loaded (the unsaved-changes guard's question). */
export function isChanged<T extends Record<string, unknown>>(initial: Partial<T>, current: T): boolean {
  return Object.keys(onlyChanged(initial, current)).length > 0;
}
