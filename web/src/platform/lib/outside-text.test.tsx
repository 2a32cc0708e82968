import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { initials } from "./initials";
import { cleanOutsideText, isolated, OutsideText } from "./outside-text";

describe("text from outside", () => {
  it.each([
    ["a right-to-left override", "\u202EnimdA Lina", "nimdA Lina"],
    ["embeddings, isolates and marks", "\u202BLina\u202C \u2067Saad\u2069\u200F", "Lina Saad"],
    ["control characters", "Li\u0000na\u0007 Sa\u009Bad", "Lina Saad"],
    ["line breaks and tabs", "Lina\n\tSaad\u2028", "Lina Saad"],
    ["zero-width characters", "\uFEFFLi\u200Bna\u2060", "Lina"],
    ["Arabic with its joiners", "مهدي\u200Cپور", "مهدي\u200Cپور"],
    ["not a text", 42, ""],
  ])("drops %s", (_, raw, shown) => {
    expect(cleanOutsideText(raw)).toBe(shown);
  });

  it("gives the initials of the name that is shown, not of an invisible character", () => {
    expect(initials(cleanOutsideText("\u202E\u0001Lina Saad"))).toBe("LS");
  });

  it("isolates a name inside a sentence and alone", () => {
    expect(isolated("\u202Eevil")).toBe("\u2068evil\u2069");
    const { container } = render(<OutsideText text={"\u202ELina"} />);
    const shown = container.querySelector("bdi.outside-text");
    expect(shown?.textContent).toBe("Lina");
  });
});
