import { describe, expect, it } from "vitest";
import { cartKeyStep, keepSelection, NO_SELECTION, type CartSelection, type SelectableLine } from "./cart-selection";

const lines: SelectableLine[] = [
  { itemId: "a", weighted: false },
  { itemId: "b", weighted: true },
  { itemId: "c", weighted: false },
  { itemId: "d", weighted: false },
];
const press = (key: string, more: { shift?: boolean; command?: boolean } = {}) => ({ key, shift: false, command: false, ...more });
const on = (focused: string, selected: string[] = [], anchor = focused): CartSelection => ({ focused, anchor, selected });

describe("moving and selecting in the cart", () => {
  it.each([
    ["Down from nothing goes to the first line", NO_SELECTION, press("ArrowDown"), on("a")],
    ["Up from nothing goes to the last line", NO_SELECTION, press("ArrowUp"), on("d")],
    ["Down stops on the last line", on("d"), press("ArrowDown"), on("d")],
    ["Shift+Down extends a range from the anchor", on("b"), press("ArrowDown", { shift: true }), on("c", ["b", "c"], "b")],
    ["Shift+Up past the anchor turns the range around", on("c", ["b", "c"], "b"), press("ArrowUp", { shift: true }), on("b", ["b"], "b")],
    ["Space selects the focused line", on("c"), press(" "), on("c", ["c"])],
    ["Space again unselects it", on("c", ["a", "c"]), press(" "), on("c", ["a"])],
    ["Ctrl+A selects every line", on("a"), press("a", { command: true }), on("a", ["a", "b", "c", "d"])],
    ["Ctrl+A with all selected clears", on("a", ["a", "b", "c", "d"]), press("A", { command: true }), on("a", [])],
    ["Escape clears the selection", on("a", ["a", "c"]), press("Escape"), on("a", [])],
  ])("%s", (_, selection, key, expected) => {
    expect(cartKeyStep(lines, selection, key)).toEqual({ kind: "select", selection: expected });
  });

  it("answers nothing in an empty cart, and Escape with nothing selected is left to others", () => {
    expect(cartKeyStep([], NO_SELECTION, press("ArrowDown"))).toEqual({ kind: "ignore" });
    expect(cartKeyStep(lines, on("a"), press("Escape"))).toEqual({ kind: "ignore" });
  });
});

describe("changing lines from the cart's keyboard", () => {
  it("removes the selected lines together, else the focused one", () => {
    expect(cartKeyStep(lines, on("a", ["c", "a"]), press("Delete"))).toEqual({
      kind: "removeMany",
      itemIds: ["c", "a"],
      selection: on("a", []),
    });
    expect(cartKeyStep(lines, on("b"), press("Backspace"))).toEqual({ kind: "removeOne", itemId: "b", selection: on("c") });
  });

  it("moves the focus to the new last line when the last line is removed", () => {
    expect(cartKeyStep(lines, on("d"), press("Delete"))).toEqual({ kind: "removeOne", itemId: "d", selection: on("c") });
    expect(cartKeyStep([lines[0]!], on("a"), press("Delete"))).toEqual({
      kind: "removeOne",
      itemId: "a",
      selection: { focused: null, anchor: null, selected: [] },
    });
  });

  it.each([
    ["+", { kind: "increment", itemId: "c" }],
    ["=", { kind: "increment", itemId: "c" }],
    ["-", { kind: "decrement", itemId: "c" }],
    ["7", { kind: "typeQuantity", itemId: "c", digit: "7" }],
    ["x", { kind: "ignore" }],
  ])("%s on a counted line", (key, expected) => {
    expect(cartKeyStep(lines, on("c"), press(key))).toEqual(expected);
  });

  it("leaves a weighed line's quantity alone, and does nothing without a focused line", () => {
    for (const key of ["+", "-", "3"]) expect(cartKeyStep(lines, on("b"), press(key))).toEqual({ kind: "ignore" });
    expect(cartKeyStep(lines, NO_SELECTION, press("+"))).toEqual({ kind: "ignore" });
    expect(cartKeyStep(lines, NO_SELECTION, press("Delete"))).toEqual({ kind: "ignore" });
  });

  it("forgets lines that left the cart", () => {
    const selection = on("d", ["b", "d"], "b");
    expect(keepSelection(lines.slice(0, 3), selection)).toEqual({ focused: null, anchor: "b", selected: ["b"] });
    expect(keepSelection(lines, selection)).toBe(selection);
  });
});
