import { describe, expect, it } from "vitest";
import { appKind, hasCustomCaption, isDesktopApple, isDesktopWindows, platformLine, shortcutLabel, windowLabel } from "./platform";
import { invokeCommand } from "./invoke";
import { installFakeShell, setBrowserPlatform } from "../../test/fake-shell";

describe("where the page runs", () => {
  it.each([
    // platform text, in the shell?, apple, windows, caption
    ["MacIntel", true, true, false, true],
    ["iPad", true, true, false, true],
    ["Win32", true, false, true, true],
    ["Linux x86_64", true, false, false, false],
    ["MacIntel", false, false, false, false],
    ["Win32", false, false, false, false],
  ])("%s, desktop %s", (platform, desktop, apple, windows, caption) => {
    setBrowserPlatform(platform);
    if (desktop) installFakeShell();
    expect(appKind()).toBe(desktop ? "desktop" : "web");
    expect(isDesktopApple()).toBe(apple);
    expect(isDesktopWindows()).toBe(windows);
    expect(hasCustomCaption()).toBe(caption);
  });

  it("names the window and the platform line", () => {
    setBrowserPlatform("");
    expect(windowLabel()).toBe("browser");
    expect(platformLine()).toBe("browser \u00b7 unknown");
    installFakeShell({ label: "customer-display" });
    setBrowserPlatform("Win32");
    expect(windowLabel()).toBe("customer-display");
    expect(platformLine()).toBe("desktop \u00b7 Win32");
    installFakeShell({ label: "" });
    expect(windowLabel()).toBe("unknown");
  });

  it.each([
    ["Ctrl+K", "Win32", "Ctrl+K"],
    ["Ctrl+K", "MacIntel", "\u2318K"],
    ["Ctrl", "MacIntel", "\u2318"],
  ])("shortcut %s on %s reads %s", (text, platform, shown) => {
    expect(shortcutLabel(text, platform)).toBe(shown);
  });
});

describe("invokeCommand", () => {
  it("passes the name and arguments and answers the command's value", async () => {
    const shell = installFakeShell({ answers: { display_size_set: ({ percent }) => percent } });
    await expect(invokeCommand("display_size_set", { percent: 110 })).resolves.toBe(110);
    expect(shell.calls).toEqual([{ cmd: "display_size_set", args: { percent: 110 } }]);
  });

  it("rejects with the command's own error text", async () => {
    installFakeShell();
    await expect(invokeCommand("nope")).rejects.toBe("Command nope not found");
  });

  it("refuses outside the shell", async () => {
    await expect(invokeCommand("display_size_get")).rejects.toBe("This works only in the Tivra desktop app.");
  });
});
