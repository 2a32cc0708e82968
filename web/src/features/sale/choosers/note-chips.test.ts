import { describe, expect, it } from "vitest";
import { NOTE_MAX, toggleChip } from "./note-chips";

describe("note chips", () => {
  it("appends a chip after other text, and a second tap takes it out again, ignoring case", () => {
    const once = toggleChip("Extra napkins", "No onions");
    expect(once).toBe("Extra napkins, No onions");
    expect(toggleChip(once!, "no ONIONS")).toBe("Extra napkins");
  });

  it("refuses a chip that would take the note past its length", () => {
    expect(toggleChip("x".repeat(NOTE_MAX - 3), "No ice")).toBeNull();
  });
});
