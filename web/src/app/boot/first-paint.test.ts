import { describe, expect, it } from "vitest";
import { applyDirectionBeforePaint, applyThemeBeforePaint, markOverlayTitleBar } from "./first-paint";

function storageWith(entries: Record<string, string>): Storage {
  const store = window.localStorage;
  store.clear();
  for (const [key, value] of Object.entries(entries)) store.setItem(key, value);
  return store;
}

const brokenStorage = {
  getItem: () => {
    throw new Error("SecurityError");
  },
} as unknown as Storage;

const root = () => document.documentElement;

describe("theme before paint", () => {
  it.each([
    ["a fresh install", {}, false, true],
    ["the dark theme", { pos_theme: '{"state":{"theme":"dark"},"version":0}' }, false, true],
    ["the light theme", { pos_theme: '{"state":{"theme":"light"},"version":0}' }, true, false],
    ["the system theme on a dark system", { pos_theme: '{"state":{"theme":"system"}}' }, true, true],
    ["the system theme on a light system", { pos_theme: '{"state":{"theme":"system"}}' }, false, false],
    ["unreadable text", { pos_theme: "{not json" }, false, true],
    ["a record without state", { pos_theme: '{"theme":"light"}' }, false, true],
  ])("%s", (_name, entries, systemDark, dark) => {
    applyThemeBeforePaint({ root: root(), storage: storageWith(entries), prefersDark: () => systemDark });
    expect(root().classList.contains("dark")).toBe(dark);
  });

  it("paints dark when storage cannot be read", () => {
    applyThemeBeforePaint({ root: root(), storage: brokenStorage, prefersDark: () => false });
    expect(root().classList.contains("dark")).toBe(true);
  });
});

describe("direction before paint", () => {
  it.each([
    ["a fresh install", {}, "en", "ltr"],
    ["Arabic", { pos_locale: '{"state":{"locale":"ar"},"version":0}' }, "ar", "rtl"],
    ["French", { pos_locale: '{"state":{"locale":"fr"}}' }, "en", "ltr"],
    ["malformed text", { pos_locale: '{"state":{"locale":"ar"' }, "en", "ltr"],
    ["a bare text", { pos_locale: '"ar"' }, "en", "ltr"],
  ])("%s", (_name, entries, lang, dir) => {
    applyDirectionBeforePaint({ root: root(), storage: storageWith(entries) });
    expect([root().lang, root().dir]).toEqual([lang, dir]);
  });

  it("stays left to right when storage cannot be read", () => {
    applyDirectionBeforePaint({ root: root(), storage: brokenStorage });
    expect(root().dir).toBe("ltr");
  });
});

describe("overlay title bar", () => {
  it("is marked only for the shell on an Apple system", () => {
    markOverlayTitleBar(root(), false);
    expect(root().dataset.titlebar).toBeUndefined();
    markOverlayTitleBar(root(), true);
    expect(root().dataset.titlebar).toBe("overlay");
  });
});
