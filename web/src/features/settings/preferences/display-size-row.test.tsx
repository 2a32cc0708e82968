import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { resetToastsForTests, useToasts } from "../../../platform/notify/toast-store";
import { useDisplaySize } from "../../../platform/shell/display-size";
import { commandFailure, installFakeShell, settle } from "../../../test/fake-shell";
import { DisplaySizeRow } from "./display-size-row";

describe("the display size on the Preferences page", () => {
  afterEach(() => {
    resetToastsForTests();
    useDisplaySize.setState({ size: null });
  });

  it("sets one size at a time, ignoring a choice made while one runs, and presses the size the till answers", async () => {
    let finish: (size: number) => void = () => {};
    const shell = installFakeShell({
      answers: {
        display_size_get: () => 100,
        display_size_set: () => new Promise((resolve) => (finish = resolve)),
      },
    });
    render(<DisplaySizeRow />);
    await waitFor(() => expect(screen.getByRole("button", { name: "100%" }).getAttribute("aria-pressed")).toBe("true"));
    fireEvent.click(screen.getByRole("button", { name: "110%" }));
    fireEvent.click(screen.getByRole("button", { name: "125%" }));
    await settle();
    expect(shell.calls.filter((call) => call.cmd === "display_size_set")).toEqual([{ cmd: "display_size_set", args: { percent: 110 } }]);
    finish(110);
    await waitFor(() => expect(screen.getByRole("button", { name: "110%" }).getAttribute("aria-pressed")).toBe("true"));
  });

  it("says the size could not be changed, with the till's error, and keeps the size it had", async () => {
    installFakeShell({
      answers: {
        display_size_get: () => 90,
        display_size_set: () => Promise.reject(commandFailure("DISPLAY_SIZE_FAILED", "the window refused the zoom")),
      },
    });
    render(<DisplaySizeRow />);
    await waitFor(() => expect(screen.getByRole("button", { name: "90%" }).getAttribute("aria-pressed")).toBe("true"));
    fireEvent.click(screen.getByRole("button", { name: "125%" }));
    await waitFor(() =>
      expect(useToasts.getState().toasts.map((toast) => toast.title)).toEqual(["The display size could not be changed."]),
    );
    expect(useToasts.getState().toasts[0]!.description).toContain("the window refused the zoom");
    expect(screen.getByRole("button", { name: "90%" }).getAttribute("aria-pressed")).toBe("true");
  });

  it("in a browser offers only the hint about the browser's zoom", () => {
    render(<DisplaySizeRow />);
    expect(screen.queryByRole("button", { name: "100%" })).toBeNull();
    screen.getByText(/browser's own zoom/);
  });
});
