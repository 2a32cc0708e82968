// The cart panel's keyboard: the focused line and the selected lines, the
// keys pressed in the cart zone carried out on them, and the arrow keys from
// outside the cart that move into it. The rules are till-core's.
import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import type { CartItem } from "../../../../contract/server";
import { cartKeyStep, keepSelection, NO_SELECTION, type CartSelection } from "../../domain/till-core";
import { useBusHandler } from "../../platform/bus/use-bus";
import type { LineHandlers } from "./cart-line";

export interface TypedQuantity {
  itemId: string;
  digit: string;
  /** Counts the digits typed, so the same digit twice opens the field afresh. */
  times: number;
}

const TEXT_FIELD = "input, textarea, select, [contenteditable='true'], [contenteditable='']";

function lineElement(list: HTMLElement | null, itemId: string | null): HTMLElement | null {
  if (!list || itemId === null) return null;
  return list.querySelector<HTMLElement>(`[data-item-id="${CSS.escape(itemId)}"]`);
}

export type NoteTarget =
  { kind: "line"; item: CartItem } | { kind: "refuse"; key: "sale.note.noLines" | "sale.note.chooseLine" | "sale.note.pickLine" };

/** The line a note from the keyboard goes on: the one selected line, else the focused line, else the only line. */
export function noteTarget(items: readonly CartItem[], selection: CartSelection): NoteTarget {
  if (items.length === 0) return { kind: "refuse", key: "sale.note.noLines" };
  const byId = (id: string | null) => items.find((item) => item.itemId === id);
  if (selection.selected.length > 1) return { kind: "refuse", key: "sale.note.chooseLine" };
  const chosen = byId(selection.selected[0] ?? null) ?? byId(selection.focused) ?? (items.length === 1 ? items[0] : undefined);
  return chosen ? { kind: "line", item: chosen } : { kind: "refuse", key: "sale.note.pickLine" };
}

export function useCartKeyboard(items: readonly CartItem[], handlers: LineHandlers) {
  const listRef = useRef<HTMLUListElement>(null);
  const [stored, setSelection] = useState<CartSelection>(NO_SELECTION);
  const [typed, setTyped] = useState<TypedQuantity | null>(null);
  const lines = useMemo(() => items.map((item) => ({ itemId: item.itemId, weighted: item.productType === "weighted" })), [items]);
  // Lines that left the cart leave the selection with them.
  const selection = keepSelection(lines, stored);
  const wantFocus = useRef(false);

  useEffect(() => {
    if (!wantFocus.current) return;
    wantFocus.current = false;
    lineElement(listRef.current, selection.focused)?.focus();
  }, [selection.focused]);

  const focusLine = useCallback((next: CartSelection) => {
    wantFocus.current = true;
    setSelection(next);
  }, []);

  const onKeyDown = (event: KeyboardEvent<HTMLUListElement>) => {
    if (event.defaultPrevented || event.altKey || (event.target as Element).closest(TEXT_FIELD)) return;
    const step = cartKeyStep(lines, selection, { key: event.key, shift: event.shiftKey, command: event.ctrlKey || event.metaKey });
    if (step.kind === "ignore") return;
    event.preventDefault();
    event.stopPropagation();
    const item = (id: string) => items.find((line) => line.itemId === id)!;
    switch (step.kind) {
      case "select":
        focusLine(step.selection);
        break;
      case "removeMany":
        handlers.removeMany(step.itemIds.map(item));
        focusLine(step.selection);
        break;
      case "removeOne":
        handlers.remove(item(step.itemId));
        focusLine(step.selection);
        break;
      case "increment":
        handlers.increment(item(step.itemId));
        break;
      case "decrement":
        handlers.decrement(item(step.itemId));
        break;
      case "typeQuantity":
        setTyped((before) => ({ itemId: step.itemId, digit: step.digit, times: (before?.times ?? 0) + 1 }));
        break;
    }
  };

  /** From outside the cart: the next or previous line when one had focus, else the first or the last. */
  const enterFrom = useCallback(
    (key: "ArrowDown" | "ArrowUp") => {
      const step = cartKeyStep(lines, selection, { key, shift: false, command: false });
      if (step.kind === "select") focusLine(step.selection);
    },
    [lines, selection, focusLine],
  );

  /** A click or a tab into a line makes it the focused one. */
  const onLineFocus = useCallback((itemId: string) => {
    setSelection((current) => (current.focused === itemId ? current : { ...current, focused: itemId, anchor: itemId }));
  }, []);

  const clear = useCallback(() => setSelection((current) => ({ ...current, selected: [] })), []);
  useBusHandler("pos:clear-line-selection", clear);

  return { listRef, selection, typed, onKeyDown, enterFrom, onLineFocus, clear };
}
