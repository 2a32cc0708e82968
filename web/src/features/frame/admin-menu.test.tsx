import { createMemoryHistory, createRootRoute, createRouter, RouterProvider } from "@tanstack/react-router";
import { act, fireEvent, render, renderHook, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useTheme } from "../../platform/theme/theme-store";
import { AdminMenu, FLYOUT_CLOSE_MS, FLYOUT_OPEN_MS, type AdminMenuProps } from "./admin-menu";
import { MAX_RECENTLY_VIEWED, useRecentlyViewed, useRecordVisit, withVisit, type RecentlyViewed } from "./recently-viewed";
import { SideNavigation } from "./side-navigation";
import { SIDEBAR_DEFAULTS, useSidebar } from "./sidebar-store";
import { withQueries } from "../../test/queries";

const manager = { permissions: ["admin.orders.view", "pos.register.view"] };

async function showMenu(path: string, props: Partial<AdminMenuProps> = {}) {
  const root = createRootRoute({ component: () => <AdminMenu user={manager} path={path} compact={false} {...props} /> });
  const router = createRouter({ routeTree: root, history: createMemoryHistory({ initialEntries: [path] }) });
  const shown = render(<RouterProvider router={router} />, { wrapper: withQueries() });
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
    render(<RouterProvider router={router} />, { wrapper: withQueries() });
    await screen.findByRole("button", { name: "Expand Store" });
    expect(screen.queryByRole("link", { name: "Home" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Search" })).toBeNull();
    expect(screen.queryByRole("link", { name: "Registers" })).toBeNull();
    // Collapsed is the docked sidebar's state; the sheet shows names.
    fireEvent.click(screen.getByRole("link", { name: "Orders" }));
    expect(useSidebar.getState().mobileOpen).toBe(false);
  });
});

describe("the pin menu of a page's name", () => {
  const others = ["/a", "/b", "/c", "/d", "/e"];
  const menu = () => screen.queryByRole("menu", { name: "Orders" });
  const opening = {
    "a right click": (link: HTMLElement) => fireEvent.contextMenu(link),
    "the menu key": (link: HTMLElement) => fireEvent.keyDown(link, { key: "ContextMenu" }),
    "Shift+F10": (link: HTMLElement) => fireEvent.keyDown(link, { key: "F10", shiftKey: true }),
  };

  it.each([
    ["a right click", [], "Pin to top", true, ["/orders"]],
    ["the menu key", ["/orders"], "Unpin", true, []],
    ["Shift+F10", others, "Pinned (5/5)", false, others],
  ] as const)("opened by %s with pins %j offers %j (enabled: %s), leaving %j", async (how, pinned, label, enabled, after) => {
    useSidebar.setState({ pinnedPaths: [...pinned] });
    await showMenu("/orders");
    const link = within(screen.getByRole("region", { name: "Admin items" })).getByRole("link", { name: "Orders" });
    act(() => link.focus());
    opening[how](link);
    const entries = within(menu()!).getAllByRole("menuitem");
    expect(entries.map((entry) => [entry.textContent, !(entry as HTMLButtonElement).disabled])).toEqual([[label, enabled]]);
    if (enabled) {
      fireEvent.click(entries[0]!);
      // Back on the page's name, for the keyboard.
      expect(document.activeElement).toBe(link);
    } else {
      // Nothing to choose: Escape still closes it.
      fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    }
    expect(menu()).toBeNull();
    expect(useSidebar.getState().pinnedPaths).toEqual(after);
  });

  it("is on the names in the flyouts and the list, not on Home, Overview or the group headers", async () => {
    const flyoutMenu = await showMenu("/home");
    vi.useFakeTimers();
    fireEvent.pointerEnter(item("Commerce"));
    await wait(FLYOUT_OPEN_MS);
    for (const name of ["Home", "Commerce"]) fireEvent.contextMenu(screen.getAllByRole("link", { name })[0]!);
    fireEvent.contextMenu(within(flyout() as HTMLElement).getByRole("link", { name: "Overview" }));
    expect(screen.queryByRole("menu")).toBeNull();
    fireEvent.contextMenu(within(flyout() as HTMLElement).getByRole("link", { name: "Orders" }));
    expect(menu()).not.toBeNull();
    // Opened inside the flyout: the pointer on the menu keeps the flyout open.
    fireEvent.pointerEnter(menu()!);
    await wait(FLYOUT_CLOSE_MS * 2);
    expect(flyout()).not.toBeNull();
    vi.useRealTimers();
    flyoutMenu.unmount();

    useTheme.setState({ sidebarHover: "expand" });
    await showMenu("/orders");
    fireEvent.contextMenu(screen.getByRole("link", { name: "Commerce" }));
    expect(screen.queryByRole("menu")).toBeNull();
    fireEvent.contextMenu(screen.getByRole("link", { name: "Orders" }));
    expect(menu()).not.toBeNull();
  });
});

describe("one unfolded group in the list form", () => {
  const unfolded = () =>
    Object.entries(useSidebar.getState().expandedSections)
      .filter(([key, open]) => open && ["commerce", "store"].includes(key))
      .map(([key]) => key);

  async function showList(path: string) {
    useTheme.setState({ sidebarHover: "expand" });
    useSidebar.setState({ expandedSections: { ...SIDEBAR_DEFAULTS.expandedSections, commerce: false, store: false } });
    const root = createRootRoute({ component: () => <AdminMenu user={manager} path={path} compact={false} /> });
    const router = createRouter({ routeTree: root, history: createMemoryHistory({ initialEntries: [path] }) });
    render(<RouterProvider router={router} />, { wrapper: withQueries() });
    await screen.findByRole("link", { name: "Home" });
    return router;
  }
  const header = (name: string) => screen.getByRole("link", { name });
  const settle = () => act(() => new Promise((done) => setTimeout(done, 0)));

  it("unfolds a folded group's header instead of going there, and goes to the unfolded one's overview", async () => {
    const router = await showList("/home");
    fireEvent.click(header("Commerce"));
    await settle();
    expect(unfolded()).toEqual(["commerce"]);
    expect(router.state.location.pathname).toBe("/home");
    // Space on a header is a click: Store unfolds, Commerce folds.
    fireEvent.keyDown(header("Store"), { key: " " });
    await settle();
    expect(unfolded()).toEqual(["store"]);
    expect(screen.queryByRole("link", { name: "Orders" })).toBeNull();
    fireEvent.click(header("Store"));
    await settle();
    expect(router.state.location.pathname).toBe("/store");
    expect(unfolded()).toEqual(["store"]);
  });

  it("lets a click with a modifier key go to the link's own way, and unfolds one group by its button too", async () => {
    const router = await showList("/home");
    fireEvent.click(header("Commerce"), { ctrlKey: true });
    await settle();
    expect(unfolded()).toEqual([]);
    fireEvent.click(screen.getByRole("button", { name: "Expand Store" }));
    fireEvent.click(screen.getByRole("button", { name: "Expand Commerce" }));
    expect(unfolded()).toEqual(["commerce"]);
    expect(router.state.location.pathname).toBe("/home");
  });

  it("does not hold in the narrow screens' sheet: a header there goes to its overview, folded or not", async () => {
    useSidebar.setState({ expandedSections: { ...SIDEBAR_DEFAULTS.expandedSections, commerce: false } });
    const root = createRootRoute({ component: () => <AdminMenu user={manager} path="/home" compact={false} sheet /> });
    const router = createRouter({ routeTree: root, history: createMemoryHistory({ initialEntries: ["/home"] }) });
    render(<RouterProvider router={router} />, { wrapper: withQueries() });
    fireEvent.click(await screen.findByRole("link", { name: "Commerce" }));
    await waitFor(() => expect(router.state.location.pathname).toBe("/commerce"));
    expect(useSidebar.getState().expandedSections.commerce).toBe(false);
  });
});
