import { describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { PinPad } from "./pin-pad";

function filled(): number {
  return document.querySelectorAll(".pin-dot.is-filled").length;
}
function dots(): number {
  return document.querySelectorAll(".pin-dot").length;
}
function typeKeys(...keys: string[]) {
  for (const key of keys) fireEvent.keyDown(window, { key });
}
function tap(label: string) {
  fireEvent.click(screen.getByRole("button", { name: label }));
}

describe("PIN pad", () => {
  it("with a known length submits by itself on the last digit and has no OK", () => {
    const onSubmit = vi.fn();
    render(<PinPad length={6} onSubmit={onSubmit} />);
    expect(dots()).toBe(6);
    expect(screen.queryByRole("button", { name: "OK" })).toBeNull();
    typeKeys("1", "2", "3", "4", "5");
    expect(onSubmit).not.toHaveBeenCalled();
    tap("9");
    expect(onSubmit).toHaveBeenCalledExactlyOnceWith("123459");
  });

  it("without a length enables OK at four digits and refuses a seventh", () => {
    const onSubmit = vi.fn();
    render(<PinPad onSubmit={onSubmit} />);
    const ok = screen.getByRole("button", { name: "OK" }) as HTMLButtonElement;
    expect(dots()).toBe(4);
    typeKeys("1", "2", "3");
    expect(ok.disabled).toBe(true);
    typeKeys("Enter");
    expect(onSubmit).not.toHaveBeenCalled();
    typeKeys("4");
    expect(ok.disabled).toBe(false);
    typeKeys("5", "6", "7");
    expect(dots()).toBe(6);
    expect(filled()).toBe(6);
    fireEvent.click(ok);
    expect(onSubmit).toHaveBeenCalledExactlyOnceWith("123456");
  });

  it("Backspace removes the last digit, Escape and Clear empty the PIN", () => {
    const onSubmit = vi.fn();
    render(<PinPad onSubmit={onSubmit} />);
    typeKeys("1", "2", "3", "4", "5", "Backspace");
    expect(filled()).toBe(4);
    typeKeys("Escape");
    expect(filled()).toBe(0);
    typeKeys("7", "7");
    tap("Backspace");
    expect(filled()).toBe(1);
    tap("Clear");
    expect(filled()).toBe(0);
    typeKeys("Enter");
    expect(onSubmit).not.toHaveBeenCalled();
  });

  it.each([
    ["a text field", <input key="x" aria-label="field" />],
    ["a select", <select key="x" aria-label="field" />],
    ["a text area", <textarea key="x" aria-label="field" />],
  ])("ignores keys typed in %s", (_, field) => {
    render(
      <>
        {field}
        <PinPad onSubmit={vi.fn()} />
      </>,
    );
    const target = screen.getByLabelText("field");
    for (const key of ["1", "2", "3", "4", "5"]) fireEvent.keyDown(target, { key });
    expect(filled()).toBe(0);
  });

  it("ignores everything while a sign-in is in flight", () => {
    const onSubmit = vi.fn();
    render(<PinPad onSubmit={onSubmit} busy />);
    typeKeys("1", "2", "3", "4", "Enter");
    tap("5");
    expect(filled()).toBe(0);
    expect(onSubmit).not.toHaveBeenCalled();
    expect(document.querySelector(".pin-dots.is-busy")).not.toBeNull();
  });

  it("a refusal clears the typed digits, also when the same message comes again", () => {
    const onSubmit = vi.fn();
    const { rerender } = render(<PinPad length={4} onSubmit={onSubmit} />);
    typeKeys("1", "2", "3", "4");
    rerender(<PinPad length={4} onSubmit={onSubmit} busy />);
    rerender(<PinPad length={4} onSubmit={onSubmit} error="Invalid PIN" />);
    expect(filled()).toBe(0);
    expect(screen.getByRole("alert").textContent).toBe("Invalid PIN");
    typeKeys("5", "6", "7", "8");
    rerender(<PinPad length={4} onSubmit={onSubmit} busy error="Invalid PIN" />);
    rerender(<PinPad length={4} onSubmit={onSubmit} error="Invalid PIN" />);
    expect(filled()).toBe(0);
    expect(onSubmit.mock.calls).toEqual([["1234"], ["5678"]]);
  });
});
