import { describe, expect, it } from "vitest";
import type { CartItem } from "../../../../contract/server";
import { NO_SELECTION, type CartSelection } from "../../domain/till-core";
import { noteTarget } from "./cart-keys";

const line = (itemId: string) => ({ itemId }) as CartItem;
const three = [line("a"), line("b"), line("c")];
const at = (focused: string | null, selected: string[] = []): CartSelection => ({ ...NO_SELECTION, focused, selected, anchor: focused });

describe("the line a note from the keyboard goes on", () => {
  it.each([
    ["the one selected line, over the focused one", three, at("c", ["b"]), "b"],
    ["the focused line when none is selected", three, at("c"), "c"],
    ["the only line, with nothing focused", [line("a")], NO_SELECTION, "a"],
  ])("%s", (_name, items, selection, chosen) => {
    expect(noteTarget(items, selection)).toEqual({ kind: "line", item: line(chosen) });
  });

  it.each([
    ["an empty order", [], NO_SELECTION, "sale.note.noLines"],
    ["several selected lines", three, at("a", ["a", "c"]), "sale.note.chooseLine"],
    ["several lines and none chosen", three, NO_SELECTION, "sale.note.pickLine"],
    ["a focus left on a line that is gone", three, at("z"), "sale.note.pickLine"],
  ])("refuses %s", (_name, items, selection, key) => {
    expect(noteTarget(items, selection)).toEqual({ kind: "refuse", key });
  });
});
