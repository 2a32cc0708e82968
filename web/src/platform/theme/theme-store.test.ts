import { describe, expect, it, vi } from "vitest";
import { followTheme, THEME_STORE_KEY, useTheme } from "./theme-store";

describe("theme store", () => {
  it("turns a stored bordered sidebar from before version 1 into the flat one", async () => {
    window.localStorage.setItem(THEME_STORE_KEY, JSON.stringify({ state: { theme: "light", sidebarStyle: "bordered" }, version: 0 }));
    await useTheme.persist.rehydrate();
    expect(useTheme.getState()).toMatchObject({ theme: "light", sidebarStyle: "flat", sidebarHover: "group" });
    expect(JSON.parse(window.localStorage.getItem(THEME_STORE_KEY)!)).toMatchObject({ version: 1, state: { theme: "light" } });
  });

  it("applies each choice and follows the system while on system", () => {
    let systemDark = false;
    const listeners: (() => void)[] = [];
    vi.spyOn(window, "matchMedia").mockImplementation(
      (query) =>
        ({
          get matches() {
            return systemDark;
          },
          media: query,
          addEventListener: (_: string, listener: () => void) => listeners.push(listener),
          removeEventListener: () => {},
        }) as unknown as MediaQueryList,
    );
    const root = document.documentElement;
    useTheme.getState().setTheme("dark");
    const stop = followTheme();
    expect(root.classList.contains("dark")).toBe(true);
    useTheme.getState().setTheme("light");
    expect(root.classList.contains("dark")).toBe(false);
    useTheme.getState().setTheme("system");
    expect(root.classList.contains("dark")).toBe(false);
    systemDark = true;
    listeners.forEach((listener) => listener());
    expect(root.classList.contains("dark")).toBe(true);
    stop();
  });

  it("marks the document with the sidebar look and the table rows chosen, and keeps them", async () => {
    const stop = followTheme();
    useTheme.getState().setSidebarStyle("bordered");
    useTheme.getState().setRowHeight("compact");
    expect(document.documentElement.dataset).toMatchObject({ sidebarStyle: "bordered", rowHeight: "compact" });
    const stored = JSON.parse(window.localStorage.getItem(THEME_STORE_KEY)!) as { state: unknown };
    expect(stored.state).toMatchObject({ sidebarStyle: "bordered", rowHeight: "compact" });
    await useTheme.persist.rehydrate();
    expect(useTheme.getState()).toMatchObject({ sidebarStyle: "bordered", rowHeight: "compact" });
    stop();
  });
});
