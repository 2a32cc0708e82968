import { createMemoryHistory, createRootRoute, createRouter, RouterProvider } from "@tanstack/react-router";
import { act, configure, fireEvent, render, renderHook, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useTheme } from "../theme/theme-store";
import { AdminMenu, FLYOUT_CLOSE_MS, FLYOUT_OPEN_MS, type AdminMenuProps } from "./admin-menu";
import { MAX_RECENTLY_VIEWED, useRecentlyViewed, useRecordVisit, withVisit, type RecentlyViewed } from "./recently-viewed";
import { SideNavigation } from "./side-navigation";
import { SIDEBAR_DEFAULTS, useSidebar } from "./sidebar-store";

configure({ asyncUtilTimeout: 5000 });

const manager = { permissions: ["admin.orders.view", "pos.register.view"] };

async function showMenu(path: string, props: Partial<AdminMenuProps> = {}) {
  const root = createRootRoute({ component: () => <AdminMenu user={manager} path={path} compact={false} {...props} /> });
  const router = createRouter({ routeTree: root, history: createMemoryHistory({ initialEntries: [path] }) });
  const shown = render(<RouterProvider router={router} />);
  await screen.findByRole("link", { name: "Home" });
  return shown;
}

const item = (label: string) => screen.getByRole("link", { name: label }).closest("li")!;
const flyout = () => document.querySelector(".frame-flyout");
const wait = (ms: number) => act(() => void vi.advanceTimersByTime(ms));

beforeEach(() => {
  useSidebar.setState({ ...SIDEBAR_DEFAULTS, expandedSections: { ...SIDEBAR_DEFAULTS.expandedSections } });
  useTheme.setState({ sidebarHover: "group" });
  useRecentlyViewed.setState({ entries: [] });
});
afterEach(() => vi.useRealTimers());

describe("the rail's flyouts", () => {
  it("open after the pointer rests and close after it leaves, staying open while it crosses into the flyout", async () => {
    await showMenu("/home");
    vi.useFakeTimers();
    fireEvent.pointerEnter(item("Commerce"));
    await wait(FLYOUT_OPEN_MS - 1);
    expect(flyout()).toBeNull();
    await wait(1);
    const links = Array.from(flyout()!.querySelectorAll("a")).map((link) => link.textContent);
    expect(links).toEqual(["Overview", "Orders"]);

    // Out of the icon and into the flyout within the delay: it stays.
    fireEvent.pointerLeave(item("Commerce"));
    await wait(FLYOUT_CLOSE_MS - 1);
    fireEvent.pointerEnter(flyout()!);
    await wait(FLYOUT_CLOSE_MS * 2);
    expect(flyout()).not.toBeNull();

    fireEvent.pointerLeave(item("Commerce"));
    await wait(FLYOUT_CLOSE_MS);
    expect(flyout()).toBeNull();
    // A page chosen in the flyout closes it, with the pointer still over it.
    fireEvent.pointerEnter(item("Commerce"));
    await wait(FLYOUT_OPEN_MS);
    fireEvent.click(within(flyout() as HTMLElement).getByRole("link", { name: "Orders" }));
    expect(flyout()).toBeNull();
    // A pointer only passing over opens nothing.
    fireEvent.pointerEnter(item("Store"));
    await wait(FLYOUT_OPEN_MS - 1);
    fireEvent.pointerLeave(item("Store"));
    await wait(FLYOUT_OPEN_MS);
    expect(flyout()).toBeNull();
  });

  it.each([
    ["ltr", "ArrowRight", true],
    ["ltr", "ArrowDown", true],
    ["ltr", "ArrowLeft", false],
    ["rtl", "ArrowLeft", true],
    ["rtl", "ArrowRight", false],
  ])("in %s, %s on a group's icon opens its flyout at once: %s", async (dir, key, opens) => {
    document.documentElement.dir = dir;
    await showMenu("/home");
    vi.useFakeTimers();
    const icon = screen.getByRole("link", { name: "Commerce" });
    fireEvent.keyDown(icon, { key });
    if (!opens) return expect(flyout()).toBeNull();
    expect(document.activeElement?.textContent).toBe("Overview");
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(flyout()).toBeNull();
    expect(document.activeElement).toBe(icon);
    // The focus come back to the icon does not open it again.
    await wait(FLYOUT_OPEN_MS * 2);
    expect(flyout()).toBeNull();
  });

  it("show a label for entries without items, and nothing with the hover setting expand", async () => {
    const standard = await showMenu("/home");
    vi.useFakeTimers();
    act(() => screen.getByRole("link", { name: "Home" }).focus());
    await wait(FLYOUT_OPEN_MS);
    expect(flyout()?.textContent).toBe("Home");
    vi.useRealTimers();
    standard.unmount();

    useTheme.setState({ sidebarHover: "expand" });
    await showMenu("/home", { compact: true });
    vi.useFakeTimers();
    fireEvent.pointerEnter(item("Commerce"));
    await wait(FLYOUT_OPEN_MS * 5);
    expect(flyout()).toBeNull();
  });
});

describe("the panel beside the rail on a page of no workspace", () => {
  it("lists the recently viewed pages with their ages, and 'Nothing yet' for an empty list", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2026-12-16T12:00:00Z"));
    const now = Date.now();
    useRecentlyViewed.setState({
      entries: [
        // Seen while the till spoke French: a known page is named in the language of now.
        { path: "/orders", title: "Commandes", at: now - 30_000 },
        { path: "/registers", title: "Registers", at: now - 3 * 3_600_000 },
      ],
    });
    await showMenu("/home");
    const panel = screen.getByRole("region", { name: "Admin items" });
    expect(panel.textContent).toContain("Nothing yet"); // no pins
    const [recent, older] = ["Orders", "Registers"].map((title) => screen.getByRole("link", { name: new RegExp(`^${title}`) }));
    expect(recent!.textContent).toBe("Ordersjust now");
    expect(older!.textContent).toMatch(/^Registers.*3/);
    expect(older!.textContent).not.toContain("just now");
  });
});

describe("recently viewed pages", () => {
  const entry = (path: string, at = 1): RecentlyViewed => ({ path, title: path, at });

  it("keep one entry for a page seen twice in a row, move an older one up, and keep the last eight", () => {
    const once = withVisit([], entry("/orders", 1));
    expect(withVisit(once, entry("/orders", 2))).toBe(once);
    const two = withVisit(once, entry("/registers", 3));
    expect(withVisit(two, entry("/orders", 4)).map((seen) => [seen.path, seen.at])).toEqual([
      ["/orders", 4],
      ["/registers", 3],
    ]);
    let list: readonly RecentlyViewed[] = [];
    for (let page = 1; page <= 9; page++) list = withVisit(list, entry(`/page-${page}`));
    expect(list).toHaveLength(MAX_RECENTLY_VIEWED);
    expect(list[0]!.path).toBe("/page-9");
    expect(list.at(-1)!.path).toBe("/page-2");
  });

  it("are recorded for back-office pages under their tab's title, not for Home or till pages", () => {
    const { rerender } = renderHook(({ path }) => useRecordVisit(path), { initialProps: { path: "/orders" } });
    for (const path of ["/home", "/sale", "/settings/general"]) rerender({ path });
    expect(useRecentlyViewed.getState().entries.map((seen) => [seen.path, seen.title])).toEqual([["/orders", "Orders"]]);
  });

  it("load what is readable of a damaged stored list", async () => {
    localStorage.setItem(
      "pos_recently_viewed",
      JSON.stringify({ state: { entries: [{ path: "/orders", title: "Orders", at: 5 }, { path: 3 }, null, { path: "/x", title: "X" }] } }),
    );
    await useRecentlyViewed.persist.rehydrate();
    expect(useRecentlyViewed.getState().entries).toEqual([{ path: "/orders", title: "Orders", at: 5 }]);
  });
});

describe("the list form of the back-office menu", () => {
  it("folds a group by its button, marks a folded group that holds the current page, and keeps the fold", async () => {
    useTheme.setState({ sidebarHover: "expand" });
    await showMenu("/orders/ord_1");
    expect(screen.getByRole("link", { name: "Orders" }).getAttribute("aria-current")).toBe("page");
    fireEvent.click(screen.getByRole("button", { name: "Collapse Commerce" }));
    expect(screen.queryByRole("link", { name: "Orders" })).toBeNull();
    expect(screen.getByRole("img", { name: "The page shown is in this group" })).toBeTruthy();
    expect(useSidebar.getState().expandedSections.commerce).toBe(false);
    // A folded group without the current page carries no mark.
    fireEvent.click(screen.getByRole("button", { name: "Collapse Store" }));
    expect(screen.getAllByRole("img", { name: "The page shown is in this group" })).toHaveLength(1);
    fireEvent.click(screen.getByRole("button", { name: "Expand Commerce" }));
    expect(screen.getByRole("link", { name: "Orders" })).toBeTruthy();
  });

  it("is the sheet's form, without Home or search, folded as stored; a page chosen there closes the sheet", async () => {
    useSidebar.setState({ collapsed: true, mobileOpen: true, expandedSections: { ...SIDEBAR_DEFAULTS.expandedSections, store: false } });
    const sheet = () => (
      <SideNavigation sheet user={manager} web={false} hasOpenShift onCommandPaletteOpen={vi.fn()} onLock={vi.fn()} onLogout={vi.fn()} />
    );
    const router = createRouter({
      routeTree: createRootRoute({ component: sheet }),
      history: createMemoryHistory({ initialEntries: ["/orders"] }),
    });
    render(<RouterProvider router={router} />);
    await screen.findByRole("button", { name: "Expand Store" });
    expect(screen.queryByRole("link", { name: "Home" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Search" })).toBeNull();
    expect(screen.queryByRole("link", { name: "Registers" })).toBeNull();
    // Collapsed is the docked sidebar's state; the sheet shows names.
    fireEvent.click(screen.getByRole("link", { name: "Orders" }));
    expect(useSidebar.getState().mobileOpen).toBe(false);
  });
});
