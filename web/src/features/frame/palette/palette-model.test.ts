import { describe, expect, it } from "vitest";
import { TILL_CHORDS, TILL_SHORTCUTS } from "../../../domain/till-core/shortcuts";
import { i18n } from "../../../platform/i18n";
import { entrySearchTexts, paletteEntries, visibleEntries } from "./palette-entries";
import { entryScore, globalHeadingKey, groupsOf, paletteCommands, quickSearches, readPaletteInput } from "./palette-model";
import { MAX_RECENT_PAGES, withRecentPage } from "./recent-pages";
import { sheetChords, sheetGroups, showsPaletteSection } from "./sheet-rules";

describe("prefixes and modes", () => {
  it.each([
    ["#1017", "orders", "1017", ["search"]],
    ["/inv", "navigation", "inv", ["navigation", "settings"]],
    [">lock", "commands", "lock", ["commands"]],
    ["@r", "customers", "r", ["search"]],
    ["cola", "default", "cola", ["commands", "navigation", "settings", "recent", "search"]],
    ["", "default", "", ["commands", "navigation", "settings", "recent", "search"]],
  ] as const)("%j is mode %s over %j", (input, mode, query, groups) => {
    expect(readPaletteInput(input)).toEqual({ mode, query });
    expect(groupsOf(mode)).toEqual(groups);
  });

  it.each([
    ["default", "co", true, ["product", "customer", "order"]],
    ["default", "co", false, ["product", "order"]],
    ["orders", "10", true, ["order"]],
    ["customers", "r", true, []],
    ["customers", " r ", true, []],
    ["navigation", "inv", true, []],
  ] as const)("%s %j (customers %s) searches %j", (mode, query, customersOn, kinds) => {
    expect(quickSearches(mode, query, customersOn)).toEqual(kinds);
  });
});

describe("matching", () => {
  it("needs every word across an entry's texts, counts a word's start over its inside, and ignores accents and case", () => {
    expect(entryScore("inv", ["Invoices"])).toBe(entryScore("inv", ["Sales › Invoices"]));
    expect(entryScore("voic", ["Invoices"])).toBeLessThan(entryScore("inv", ["Invoices"]));
    expect(entryScore("sales inv", ["Sales", "Invoices"])).toBeGreaterThan(0);
    expect(entryScore("cafe", ["Café crème"])).toBeGreaterThan(0);
    expect(entryScore("zzq", ["Invoices", "/sales/invoices"])).toBe(0);
    expect(entryScore("sales xyz", ["Sales"])).toBe(0);
  });
});

describe("commands", () => {
  const ids = (over: Partial<Parameters<typeof paletteCommands>[0]>) =>
    paletteCommands({ path: "/home", user: { permissions: [] }, theme: "dark", collapsed: false, desktop: false, ...over }).map(
      (c) => c.id,
    );

  it("offers hold on the sale screen, and discount only with the right to sell", () => {
    expect(ids({ path: "/sale" })).toContain("hold-order");
    expect(ids({ path: "/sale" })).not.toContain("apply-discount");
    expect(ids({ path: "/sale", user: { permissions: ["pos.sale.create"] } })).toContain("apply-discount");
    expect(ids({ path: "/products/p1" })).toContain("new-product");
    expect(ids({ path: "/home" }).slice(0, 5)).toEqual(["lock-screen", "toggle-theme", "toggle-sidebar", "logout", "keyboard-shortcuts"]);
  });

  it("offers About only in the desktop shell", () => {
    expect(ids({})).not.toContain("about-tivra");
    expect(ids({ desktop: true })).toContain("about-tivra");
  });

  it("heads the frame's commands General only beside the screen's own", () => {
    const at = (path: string) => paletteCommands({ path, user: null, theme: "light", collapsed: true, desktop: false });
    expect(globalHeadingKey(at("/sale"))).toBe("general");
    expect(globalHeadingKey(at("/home"))).toBe("actions");
    expect(at("/home").find((c) => c.id === "toggle-theme")!.labelKey).toBe("darkMode");
    expect(at("/home").find((c) => c.id === "toggle-sidebar")!.labelKey).toBe("expandSidebar");
  });
});

describe("navigation entries", () => {
  it("leave the till pages out of a web session and keep each path once", () => {
    const user = { permissions: ["pos.menu.sell", "admin.orders.view"] };
    expect(visibleEntries(user, false, () => false).map((e) => e.path)).toEqual(["/sale", "/orders"]);
    expect(visibleEntries(user, true, () => false).map((e) => e.path)).toEqual(["/orders"]);
    const all = visibleEntries({ permissions: ["admin.accounting.view"] }, false, () => true).map((e) => e.path);
    expect(all.filter((path) => path === "/accounting/receivables")).toHaveLength(1);
  });

  it("are found by their own name, their parent's and their group's", () => {
    const t = (key: string) => i18n.t(key, { ns: "pos" });
    const found = (query: string) =>
      paletteEntries.filter((entry) => entryScore(query, entrySearchTexts(entry, t)) > 0).map((entry) => entry.path);
    // A page of the commissions item, two levels under Finance.
    expect(found("finance rules")).toContain("/commissions/rules");
    expect(found("commissions rules")).toContain("/commissions/rules");
    expect(found("/commissions/ru")).toEqual(["/commissions/rules"]);
  });
});

describe("recent pages", () => {
  it("moves a page opened again to the top and keeps the last ten", () => {
    let pages = withRecentPage([], { path: "/sale", label: "Sale" });
    pages = withRecentPage(pages, { path: "/cash", label: "Cash" });
    pages = withRecentPage(pages, { path: "/sale", label: "Sale" });
    expect(pages.map((p) => p.path)).toEqual(["/sale", "/cash"]);
    for (let i = 0; i < 11; i += 1) pages = withRecentPage(pages, { path: `/p${i}`, label: `P${i}` });
    expect(pages).toHaveLength(MAX_RECENT_PAGES);
    expect(pages[0]!.path).toBe("/p10");
  });
});

describe("the shortcut sheet", () => {
  const describeDef = (def: { id: string }) => def.id;
  const keyText = (def: { key: string }) => def.key;

  it("groups by category in first-seen order and filters by description or key", () => {
    expect(sheetGroups(TILL_SHORTCUTS, "", describeDef, keyText).map((g) => g.category)).toEqual(["Sale", "General", "Navigation"]);
    const byKey = sheetGroups(TILL_SHORTCUTS, "f10", describeDef, keyText);
    expect(byKey.flatMap((g) => g.shortcuts.map((s) => s.id))).toEqual(["quickCash", "quickCashNoReceipt"]);
    expect(sheetGroups(TILL_SHORTCUTS, "qqz", describeDef, keyText)).toEqual([]);
  });

  it("filters chords by the two keys and shows the palette section for its own words", () => {
    expect(sheetChords(TILL_CHORDS, "g s", (c) => c.id).map((c) => c.id)).toEqual(["goToSale"]);
    expect(showsPaletteSection("palette", "Ctrl+K")).toBe(true);
    expect(showsPaletteSection("ctrl+k", "Ctrl+K")).toBe(true);
    expect(showsPaletteSection("qqz", "Ctrl+K")).toBe(false);
  });
});
