import { describe, expect, it } from "vitest";
import { bySection, filterShortcuts, type ShortcutLine } from "./shortcut-list";

const lines: ShortcutLine[] = [
  { id: "pay", section: "Sale", description: "Open payment", keys: ["F9"] },
  { id: "hold", section: "Sale", description: "Hold the order", keys: ["Ctrl+H"] },
  { id: "openPalette", section: "palette", description: "Open the command palette", keys: ["Ctrl+K"] },
  { id: "goToSale", section: "chords", description: "Go to the sale", keys: ["G", "S"] },
];
const ids = (filter: string) => filterShortcuts(lines, filter).map((line) => line.id);

describe("the shortcuts list's filter", () => {
  it.each([
    ["", ["pay", "hold", "openPalette", "goToSale"]],
    ["PAYMENT", ["pay"]],
    ["ctrl+h", ["hold"]],
    ["g s", ["goToSale"]],
    ["  sale ", ["goToSale"]],
    ["f10", []],
  ])("%j keeps %j", (filter, expected) => {
    expect(ids(filter)).toEqual(expected);
  });

  it("keeps the sections in the order they first come", () => {
    expect(bySection(lines).map((group) => [group.section, group.lines.length])).toEqual([
      ["Sale", 2],
      ["palette", 1],
      ["chords", 1],
    ]);
  });
});
