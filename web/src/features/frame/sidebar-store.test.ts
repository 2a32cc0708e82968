import { beforeEach, describe, expect, it } from "vitest";
import { migrateSidebar, SIDEBAR_DEFAULTS, SIDEBAR_STORE_KEY, useSidebar } from "./sidebar-store";

describe("pins", () => {
  beforeEach(() => useSidebar.setState({ ...SIDEBAR_DEFAULTS, pinnedPaths: [] }));

  it("refuses a sixth pin and a path twice, and keeps the order pinned", () => {
    const store = useSidebar.getState();
    for (const path of ["/a", "/b", "/c", "/d", "/e"]) expect(store.pinPath(path)).toEqual({ ok: true });
    expect(store.pinPath("/c")).toEqual({ ok: true, reason: "exists" });
    expect(store.pinPath("/f")).toEqual({ ok: false, reason: "limit" });
    expect(useSidebar.getState().pinnedPaths).toEqual(["/a", "/b", "/c", "/d", "/e"]);
    store.unpinPath("/b");
    expect(store.pinPath("/f")).toEqual({ ok: true });
    expect(useSidebar.getState().pinnedPaths).toEqual(["/a", "/c", "/d", "/e", "/f"]);
    store.reorderPinned(["/f", "/e", "/d", "/c", "/a", "/x"]);
    expect(useSidebar.getState().pinnedPaths).toEqual(["/f", "/e", "/d", "/c", "/a"]);
  });

  it("writes what it keeps for the machine, not the narrow screens' sheet", () => {
    useSidebar.getState().setMobileOpen(true);
    useSidebar.getState().toggleSection("customers");
    const stored = JSON.parse(localStorage.getItem(SIDEBAR_STORE_KEY)!) as {
      version: number;
      state: { mobileOpen?: boolean; expandedSections: Record<string, boolean> };
    };
    expect(stored.version).toBe(6);
    expect(stored.state.mobileOpen).toBeUndefined();
    expect(stored.state.expandedSections.customers).toBe(false);
  });
});

describe("a stored state of an older version", () => {
  it("carries the old folding keys and the mode forward from before version 2", () => {
    const state = migrateSidebar(
      { expandedSections: { inventory: false, crm: false, reports: false }, preferredMode: "weird", adminPanelVisible: true },
      1,
    );
    expect(state.expandedSections).toMatchObject({ inventoryAndSupply: false, reports: false, customers: true });
    expect(state.expandedSections).not.toHaveProperty("crm");
    expect(state.preferredMode).toBe("pos");
    expect(state.pinnedPaths).toEqual([]);
    expect(state).not.toHaveProperty("adminPanelVisible");
  });

  it("drops a focused workspace that is not text, fills the favourites and cuts seven pins to five", () => {
    const state = migrateSidebar(
      { focusedWorkspace: 7, pinnedPaths: ["/1", "/2", "/3", "/4", "/5", "/6", "/7"], preferredMode: "admin" },
      5,
    );
    expect(state).toMatchObject({ focusedWorkspace: null, favoriteWorkspaces: [], preferredMode: "admin" });
    expect(state.pinnedPaths).toEqual(["/1", "/2", "/3", "/4", "/5"]);
  });
});
