import { beforeEach, describe, expect, it } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { WindowCaption } from "./caption";
import { useChromeRowMounted } from "./chrome-rows";
import { FULLSCREEN_KEY, RESIZE_EVENT, resetWindowStateForTests } from "./window";
import { bus } from "../bus/bus";
import { installFakeShell, setBrowserPlatform, settle, type FakeShell } from "../../test/fake-shell";

interface WindowModel {
  maximized: boolean;
  fullscreen: boolean;
}

function windowsTill(model: WindowModel): FakeShell {
  setBrowserPlatform("Win32");
  return installFakeShell({
    answers: {
      "plugin:window|is_maximized": () => model.maximized,
      "plugin:window|is_fullscreen": () => model.fullscreen,
      "plugin:window|set_fullscreen": ({ value }) => {
        model.fullscreen = value as boolean;
        return null;
      },
      "plugin:window|toggle_maximize": () => {
        model.maximized = !model.maximized;
        return null;
      },
      "plugin:window|minimize": () => null,
      "plugin:window|close": () => null,
      "plugin:window|start_dragging": () => null,
    },
  });
}

const labels = () => screen.queryAllByRole("button").map((button) => button.getAttribute("aria-label"));

async function renderCaption() {
  render(<WindowCaption />);
  await act(() => settle());
}

describe("window caption", () => {
  beforeEach(() => resetWindowStateForTests());

  it.each([
    ["a browser tab", null],
    ["the till on Linux", "Linux x86_64"],
  ])("is absent in %s", async (_name, platform) => {
    if (platform) {
      setBrowserPlatform(platform);
      installFakeShell();
    }
    await renderCaption();
    expect(document.querySelector("[data-window-caption]")).toBeNull();
  });

  it("is an empty drag bar on Apple systems", async () => {
    setBrowserPlatform("MacIntel");
    installFakeShell({ answers: { "plugin:window|start_dragging": () => null } });
    await renderCaption();
    expect(document.querySelector("[data-window-caption]")).not.toBeNull();
    expect(labels()).toEqual([]);
  });

  it("carries the Windows buttons in order and follows the window's state", async () => {
    const model = { maximized: false, fullscreen: false };
    const shell = windowsTill(model);
    await renderCaption();
    expect(labels()).toEqual(["About Tivra", "Full screen (F11)", "Minimize", "Maximize", "Close"]);
    fireEvent.click(screen.getByLabelText("Maximize"));
    await act(() => settle());
    act(() => shell.emit(RESIZE_EVENT, null));
    await act(() => settle());
    expect(labels()).toContain("Restore down");
    fireEvent.click(screen.getByLabelText("Full screen (F11)"));
    await act(() => settle());
    expect(labels()).toEqual(["About Tivra", "Exit full screen (F11)", "Close"]);
    expect(window.localStorage.getItem(FULLSCREEN_KEY)).toBe("true");
  });

  it("raises the in-page About event", async () => {
    windowsTill({ maximized: false, fullscreen: false });
    await renderCaption();
    let raised = 0;
    const stopHearing = bus.register("about:open", () => void raised++);
    fireEvent.click(screen.getByLabelText("About Tivra"));
    stopHearing();
    expect(raised).toBe(1);
  });

  it("comes back full screen when that was the last choice, and F11 leaves it", async () => {
    window.localStorage.setItem(FULLSCREEN_KEY, "true");
    const model = { maximized: false, fullscreen: false };
    windowsTill(model);
    await renderCaption();
    expect(model.fullscreen).toBe(true);
    const key = new KeyboardEvent("keydown", { key: "F11", bubbles: true, cancelable: true });
    document.body.dispatchEvent(key);
    await act(() => settle());
    expect(key.defaultPrevented).toBe(true);
    expect(model.fullscreen).toBe(false);
    expect(window.localStorage.getItem(FULLSCREEN_KEY)).toBe("false");
  });

  it("keeps the choice for the page's life when storage refuses it", async () => {
    const model = { maximized: false, fullscreen: false };
    windowsTill(model);
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = () => {
      throw new Error("QuotaExceededError");
    };
    try {
      await renderCaption();
      fireEvent.click(screen.getByLabelText("Full screen (F11)"));
      await act(() => settle());
      expect(model.fullscreen).toBe(true);
      expect(labels()).toContain("Exit full screen (F11)");
    } finally {
      Storage.prototype.setItem = setItem;
    }
  });

  it("gives way while a window chrome row is mounted", async () => {
    windowsTill({ maximized: false, fullscreen: false });
    function ChromeRow() {
      useChromeRowMounted();
      return null;
    }
    const { rerender } = render(
      <>
        <ChromeRow />
        <WindowCaption />
      </>,
    );
    await act(() => settle());
    expect(document.querySelector("[data-window-caption]")).toBeNull();
    rerender(<WindowCaption />);
    expect(document.querySelector("[data-window-caption]")).not.toBeNull();
  });

  it("moves the window when the bar is dragged, not when a button is pressed", async () => {
    const shell = windowsTill({ maximized: false, fullscreen: false });
    await renderCaption();
    fireEvent.mouseDown(document.querySelector("[data-window-caption]")!, { button: 0, detail: 1 });
    fireEvent.mouseDown(screen.getByLabelText("Close"), { button: 0, detail: 1 });
    await act(() => settle());
    expect(shell.calls.filter((call) => call.cmd === "plugin:window|start_dragging")).toHaveLength(1);
  });
});
