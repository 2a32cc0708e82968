import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../test/fake-shell";
import { DISPLAY_WINDOW, openCustomerDisplay, POPUP_BLOCKED } from "./open-display";

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function shellWithWindows(appears: boolean) {
  const windows = ["main"];
  const shell = installFakeShell({
    answers: {
      "plugin:window|get_all_windows": () => [...windows],
      "plugin:window|set_focus": () => null,
      "plugin:webview|create_webview_window": () => {
        if (appears) windows.push("customer-display");
        return null;
      },
    },
  });
  const asked = (cmd: string) => shell.calls.filter((call) => call.cmd === cmd);
  return { shell, asked };
}

describe("opening the customer display in the till", () => {
  it("creates the window once; asked again, focuses it instead of opening a second", async () => {
    const { asked } = shellWithWindows(true);
    expect(await openCustomerDisplay()).toEqual({ ok: true });
    expect(await openCustomerDisplay()).toEqual({ ok: true });
    const created = asked("plugin:webview|create_webview_window");
    expect(created).toHaveLength(1);
    expect(created[0]?.args).toEqual({ options: DISPLAY_WINDOW });
    expect(DISPLAY_WINDOW).toMatchObject({ label: "customer-display", url: "/display", title: "Orders", width: 1280, height: 720 });
    expect(asked("plugin:window|set_focus").map((call) => call.args)).toEqual([{ label: "customer-display" }]);
  });

  it("gives up after two seconds when the window never appears", async () => {
    vi.useFakeTimers();
    const { asked } = shellWithWindows(false);
    const result = openCustomerDisplay();
    await vi.advanceTimersByTimeAsync(2100);
    expect(await result).toEqual({
      ok: false,
      reason: "The window was requested but never appeared (label customer-display).",
    });
    expect(asked("plugin:window|get_all_windows")).toHaveLength(21);
  });

  it("answers a refused command with its text", async () => {
    installFakeShell({
      answers: {
        "plugin:window|get_all_windows": () => {
          throw "window main not found";
        },
      },
    });
    expect(await openCustomerDisplay()).toEqual({ ok: false, reason: "window main not found" });
  });
});

describe("opening the customer display in a browser", () => {
  it("opens a new tab cut off from this page, or says the pop-up was blocked", async () => {
    const tab = { opener: window as unknown, location: { href: "" } };
    const open = vi
      .spyOn(window, "open")
      .mockReturnValueOnce(tab as unknown as Window)
      .mockReturnValueOnce(null);
    expect(await openCustomerDisplay()).toEqual({ ok: true });
    expect(tab).toEqual({ opener: null, location: { href: "/display" } });
    expect(open).toHaveBeenCalledWith("", "_blank");
    expect(await openCustomerDisplay()).toEqual({ ok: false, reason: POPUP_BLOCKED });
  });
});
