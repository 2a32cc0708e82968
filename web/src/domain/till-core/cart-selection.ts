// The cart's keyboard: which line has focus, which lines are selected, and
// what a key pressed in the cart does to them. Pure, so that the panel only
// carries out the step this answers.

export interface SelectableLine {
  itemId: string;
  weighted: boolean;
}

export interface CartSelection {
  focused: string | null;
  /** Where a Shift range starts. */
  anchor: string | null;
  selected: readonly string[];
}

export const NO_SELECTION: CartSelection = { focused: null, anchor: null, selected: [] };

export interface CartKey {
  key: string;
  shift: boolean;
  /** Ctrl, or Cmd on a Mac. */
  command: boolean;
}

export type CartKeyStep =
  | { kind: "ignore" }
  | { kind: "select"; selection: CartSelection }
  | { kind: "removeMany"; itemIds: string[]; selection: CartSelection }
  | { kind: "removeOne"; itemId: string; selection: CartSelection }
  | { kind: "increment" | "decrement"; itemId: string }
  | { kind: "typeQuantity"; itemId: string; digit: string };

const range = (lines: readonly SelectableLine[], from: number, to: number): string[] =>
  lines.slice(Math.min(from, to), Math.max(from, to) + 1).map((line) => line.itemId);

/** Drops the ids of lines that are gone, so a selection never outlives its lines. */
export function keepSelection(lines: readonly SelectableLine[], selection: CartSelection): CartSelection {
  const ids = new Set(lines.map((line) => line.itemId));
  const keep = (id: string | null) => (id !== null && ids.has(id) ? id : null);
  const selected = selection.selected.filter((id) => ids.has(id));
  const focused = keep(selection.focused);
  const anchor = keep(selection.anchor);
  if (focused === selection.focused && anchor === selection.anchor && selected.length === selection.selected.length) return selection;
  return { focused, anchor, selected };
}

function move(lines: readonly SelectableLine[], selection: CartSelection, at: number, by: number, shift: boolean): CartSelection {
  const next = at < 0 ? (by > 0 ? 0 : lines.length - 1) : Math.min(lines.length - 1, Math.max(0, at + by));
  const focused = lines[next]!.itemId;
  if (!shift) return { ...selection, focused, anchor: focused };
  const anchorAt = lines.findIndex((line) => line.itemId === (selection.anchor ?? selection.focused));
  const from = anchorAt < 0 ? next : anchorAt;
  return { focused, anchor: lines[from]!.itemId, selected: range(lines, from, next) };
}

/** What a key pressed while the cart has focus (and no text field) does. */
export function cartKeyStep(lines: readonly SelectableLine[], selection: CartSelection, press: CartKey): CartKeyStep {
  if (lines.length === 0) return { kind: "ignore" };
  const at = lines.findIndex((line) => line.itemId === selection.focused);
  const focused = at < 0 ? null : lines[at]!;
  const { key } = press;
  if (key === "ArrowDown" || key === "ArrowUp")
    return { kind: "select", selection: move(lines, selection, at, key === "ArrowDown" ? 1 : -1, press.shift) };
  if (press.command && key.toLowerCase() === "a") {
    const all = selection.selected.length === lines.length;
    return { kind: "select", selection: { ...selection, selected: all ? [] : lines.map((line) => line.itemId) } };
  }
  if (key === "Escape")
    return selection.selected.length > 0 ? { kind: "select", selection: { ...selection, selected: [] } } : { kind: "ignore" };
  if (press.command) return { kind: "ignore" };
  if (key === "Delete" || key === "Backspace") {
    if (selection.selected.length > 0)
      return { kind: "removeMany", itemIds: [...selection.selected], selection: { ...selection, selected: [] } };
    if (!focused) return { kind: "ignore" };
    // Removing the last line leaves the focus on the line that is last now.
    const last = at === lines.length - 1;
    const after = last ? (lines[at - 1]?.itemId ?? null) : lines[at + 1]!.itemId;
    return { kind: "removeOne", itemId: focused.itemId, selection: { focused: after, anchor: after, selected: [] } };
  }
  if (!focused) return { kind: "ignore" };
  if (key === " ") {
    const on = selection.selected.includes(focused.itemId);
    const selected = on ? selection.selected.filter((id) => id !== focused.itemId) : [...selection.selected, focused.itemId];
    return { kind: "select", selection: { ...selection, anchor: focused.itemId, selected } };
  }
  if (focused.weighted) return { kind: "ignore" };
  if (key === "+" || key === "=") return { kind: "increment", itemId: focused.itemId };
  if (key === "-" || key === "−") return { kind: "decrement", itemId: focused.itemId };
  if (/^\d$/.test(key)) return { kind: "typeQuantity", itemId: focused.itemId, digit: key };
  return { kind: "ignore" };
}
