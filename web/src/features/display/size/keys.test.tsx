import { describe, expect, it, vi } from "vitest";
import { render, screen } from "@testing-library/react";
import { DisplaySizeKeys } from "./keys";
import { useDisplaySize } from "./store";
import { Toaster } from "../../../platform/notify/toaster";
import { resetToastsForTests } from "../../../platform/notify/toast-store";
import { installFakeShell, settle, type FakeShell } from "../../../test/fake-shell";

function press(init: KeyboardEventInit): KeyboardEvent {
  const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
  document.body.dispatchEvent(event);
  return event;
}

function till(label = "main"): FakeShell {
  useDisplaySize.setState({ size: null });
  resetToastsForTests();
  return installFakeShell({
    label,
    answers: {
      display_size_get: () => 100,
      display_size_step: ({ step }) => ({ smaller: 90, larger: 110, reset: 100 })[step as string],
    },
  });
}

const steps = (shell: FakeShell) => shell.calls.filter((c) => c.cmd === "display_size_step").map((c) => c.args.step);

describe("display-size keys", () => {
  it.each([
    ["Ctrl+Minus", { key: "-", code: "Minus", ctrlKey: true }, "smaller"],
    ["Ctrl+NumpadSubtract", { key: "-", code: "NumpadSubtract", ctrlKey: true }, "smaller"],
    ["Ctrl+Equal", { key: "=", code: "Equal", ctrlKey: true }, "larger"],
    ["Ctrl+Shift+Equal", { key: "+", code: "Equal", ctrlKey: true, shiftKey: true }, "larger"],
    ["Ctrl+NumpadAdd", { key: "+", code: "NumpadAdd", ctrlKey: true }, "larger"],
    ["Ctrl+Digit0", { key: "0", code: "Digit0", ctrlKey: true }, "reset"],
    ["Meta+Equal", { key: "=", code: "Equal", metaKey: true }, "larger"],
    ["Ctrl+Numpad0", { key: "0", code: "Numpad0", ctrlKey: true }, null],
    ["Ctrl+Alt+Minus", { key: "-", code: "Minus", ctrlKey: true, altKey: true }, null],
    ["Minus alone", { key: "-", code: "Minus" }, null],
    ["Ctrl+Minus while composing", { key: "-", code: "Minus", ctrlKey: true, isComposing: true }, null],
  ] as const)("%s", async (_name, init, step) => {
    const shell = till();
    render(<DisplaySizeKeys />);
    const pageHeard = vi.fn();
    document.body.addEventListener("keydown", pageHeard);
    const event = press(init);
    await settle();
    expect(steps(shell)).toEqual(step ? [step] : []);
    expect(event.defaultPrevented).toBe(step !== null);
    expect(pageHeard).toHaveBeenCalledTimes(step ? 0 : 1);
    document.body.removeEventListener("keydown", pageHeard);
  });

  it("withholds an auto-repeat from the page without sending it", async () => {
    const shell = till();
    render(<DisplaySizeKeys />);
    const event = press({ key: "=", code: "Equal", ctrlKey: true, repeat: true });
    await settle();
    expect(event.defaultPrevented).toBe(true);
    expect(steps(shell)).toEqual([]);
  });

  it("keeps the size from the first answer, each step and each event, normalised", async () => {
    const shell = till();
    render(<DisplaySizeKeys />);
    await settle();
    expect(useDisplaySize.getState().size).toBe(100);
    press({ key: "=", code: "Equal", ctrlKey: true });
    await settle();
    expect(useDisplaySize.getState().size).toBe(110);
    shell.emit("tivra://display-size", 125);
    expect(useDisplaySize.getState().size).toBe(125);
    shell.emit("tivra://display-size", 120);
    expect(useDisplaySize.getState().size).toBe(100);
  });

  it("shows the failure with the till's text", async () => {
    const shell = till();
    shell.answers.display_size_step = () => {
      throw "the till window is not open";
    };
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    render(
      <>
        <DisplaySizeKeys />
        <Toaster />
      </>,
    );
    press({ key: "-", code: "Minus", ctrlKey: true });
    expect(await screen.findByText("The display size could not be changed.")).toBeTruthy();
    expect(screen.getByText("the till window is not open")).toBeTruthy();
    expect(logged).toHaveBeenCalledWith("[display-size]", "the till window is not open");
  });

  it("writes a failed start to the console", async () => {
    const shell = till();
    shell.answers.display_size_get = () => {
      throw "Command display_size_get not found";
    };
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    render(<DisplaySizeKeys />);
    await settle();
    expect(logged).toHaveBeenCalledWith("[display-size] could not start", "Command display_size_get not found");
    expect(useDisplaySize.getState().size).toBeNull();
  });

  it.each([
    ["a browser tab", null],
    ["the customer display", "customer-display"],
  ])("leaves the keys alone in %s", async (_name, label) => {
    const shell = label ? till(label) : null;
    render(<DisplaySizeKeys />);
    const event = press({ key: "-", code: "Minus", ctrlKey: true });
    await settle();
    expect(event.defaultPrevented).toBe(false);
    expect(shell?.calls ?? []).toEqual([]);
  });
});
