import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { CalculatorDialog } from "./calculator-dialog";

function open(liraRate: number | null = null) {
  render(<CalculatorDialog opened onClose={() => {}} liraRate={liraRate} />);
  // Keys arrive where the focus is: on the dialog's first control.
  return screen.getByRole("button", { name: "Close" });
}

const expression = () => screen.getByRole("status", { name: "Expression" }).textContent;
const result = () => screen.getByRole("status", { name: "Result" }).textContent;

describe("the calculator dialog", () => {
  it("takes its keys from the keyboard, so the till's shortcuts never see them, and evaluates on Enter", () => {
    const dialog = open();
    const typed = [..."2+3x4"].map((key) => fireEvent.keyDown(dialog, { key }));
    expect(typed.every((notPrevented) => notPrevented === false)).toBe(true);
    expect(expression()).toBe("2+3×4");
    expect(result()).toBe("= 14");
    fireEvent.keyDown(dialog, { key: "Enter" });
    expect(expression()).toBe("14");
    // The expression is the answer already: no result line.
    expect(result()).toBe("\u00a0");
    expect(fireEvent.keyDown(dialog, { key: "c", ctrlKey: true })).toBe(true);
    fireEvent.keyDown(dialog, { key: "c" });
    expect(expression()).toBe("0");
  });

  it("types from the keypad, with a comma as a point, and shows no result for an unclosed bracket", () => {
    open();
    for (const key of ["1", "2", ".", "5", "%"]) fireEvent.click(screen.getByRole("button", { name: key }));
    expect(result()).toBe("= 0.125");
    fireEvent.click(screen.getByRole("button", { name: "Clear" }));
    for (const key of ["(", "1", ",", "5"]) fireEvent.keyDown(screen.getByRole("button", { name: "Close" }), { key });
    expect(expression()).toBe("(1.5");
    expect(result()).toBe("\u00a0");
    expect((screen.getByRole("button", { name: "Copy the answer" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("shows the answer in the other currency where it comes to something", () => {
    const dialog = open(89500);
    for (const key of ["1", "0"]) fireEvent.keyDown(dialog, { key });
    const conversions = () => document.querySelectorAll(".calculator-conversions > div");
    expect(conversions()[0]?.textContent).toMatch(/^\$10\.00 = LBP\s?895,000$/);
    for (const key of ["0", "0", "0"]) fireEvent.keyDown(dialog, { key });
    expect(conversions()).toHaveLength(2);
  });
});
