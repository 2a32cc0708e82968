import { createMemoryHistory, createRootRoute, createRouter, RouterProvider } from "@tanstack/react-router";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useTheme } from "../../platform/theme/theme-store";
import { FLOAT_CLOSE_MS, FLOAT_OPEN_MS } from "./floating-sidebar";
import { SideNavigation } from "./side-navigation";
import { SIDEBAR_DEFAULTS, useSidebar } from "./sidebar-store";
import { withQueries } from "../../test/queries";

const manager = { permissions: ["admin.orders.view", "pos.register.view"] };
const openPalette = vi.fn();

async function showCollapsed(path = "/orders") {
  const sidebar = () => (
    <>
      <SideNavigation user={manager} web={false} hasOpenShift onCommandPaletteOpen={openPalette} onLock={vi.fn()} onLogout={vi.fn()} />
      <button type="button">On the page</button>
    </>
  );
  const router = createRouter({
    routeTree: createRootRoute({ component: sidebar }),
    history: createMemoryHistory({ initialEntries: [path] }),
  });
  render(<RouterProvider router={router} />, { wrapper: withQueries() });
  await screen.findByRole("button", { name: "Search" });
  vi.useFakeTimers();
  return router;
}

const slot = () => document.querySelector<HTMLElement>(".frame-float-slot")!;
const floating = () => document.querySelector(".frame-sidebar.is-floating") !== null;
const wait = (ms: number) => act(() => void vi.advanceTimersByTime(ms));
const mouse = { pointerType: "mouse" };
const moveTo = (x: number, y = 100) => fireEvent.pointerMove(slot(), { ...mouse, clientX: x, clientY: y });
const leave = () => fireEvent.pointerLeave(slot(), { ...mouse, clientX: 400, clientY: 100 });
const enter = () => fireEvent.pointerEnter(slot(), mouse);
async function openByPointer() {
  enter();
  moveTo(20);
  await wait(FLOAT_OPEN_MS);
  expect(floating()).toBe(true);
}

beforeEach(() => {
  useSidebar.setState({ ...SIDEBAR_DEFAULTS, collapsed: true, expandedSections: { ...SIDEBAR_DEFAULTS.expandedSections } });
  useTheme.setState({ sidebarHover: "expand" });
  openPalette.mockReset();
});
afterEach(() => vi.useRealTimers());

describe("the floating sidebar", () => {
  it("opens after the pointer moves inside, folding every group, and closes after it leaves unless it comes back", async () => {
    await showCollapsed();
    enter();
    moveTo(20);
    await wait(FLOAT_OPEN_MS - 1);
    expect(floating()).toBe(false);
    // More movement does not start the delay again.
    moveTo(22);
    await wait(1);
    expect(floating()).toBe(true);
    expect(screen.getByRole("button", { name: "Expand Commerce" })).toBeTruthy();
    expect(useSidebar.getState().expandedSections.commerce).toBe(false);
    // The slot keeps its place: the sidebar floats over the page.
    expect(slot().querySelector(".frame-sidebar.is-collapsed")).toBeNull();

    leave();
    await wait(FLOAT_CLOSE_MS - 1);
    enter();
    await wait(FLOAT_CLOSE_MS * 2);
    expect(floating()).toBe(true);
    leave();
    await wait(FLOAT_CLOSE_MS);
    expect(floating()).toBe(false);

    // A pointer only passing through opens nothing.
    enter();
    moveTo(30);
    await wait(FLOAT_OPEN_MS - 1);
    leave();
    await wait(FLOAT_OPEN_MS * 2);
    expect(floating()).toBe(false);
  });

  it.each([
    [
      "touch",
      () => [
        fireEvent.pointerEnter(slot(), { pointerType: "touch" }),
        fireEvent.pointerMove(slot(), { pointerType: "touch", clientX: 20 }),
      ],
    ],
    // Where the pointer already was: the page moved under it, the pointer did not.
    ["an event at the last known position", () => [enter(), moveTo(400)]],
  ])("does not open for %s", async (_what, act) => {
    await showCollapsed();
    leave();
    act();
    await wait(FLOAT_OPEN_MS * 3);
    expect(floating()).toBe(false);
    moveTo(401);
    await wait(FLOAT_OPEN_MS);
    expect(floating()).toBe(true);
  });

  it("closes on Escape with the focus on the same link, and opens again only once the pointer has left and come back", async () => {
    await showCollapsed();
    await openByPointer();
    fireEvent.click(screen.getByRole("link", { name: /Commerce$/ })); // unfolds: not a choice
    expect(floating()).toBe(true);
    const orders = screen.getByRole("link", { name: "Orders" });
    act(() => orders.focus());
    fireEvent.keyDown(orders, { key: "Escape" });
    expect(floating()).toBe(false);
    // Orders is not on the rail: its group is.
    expect(document.activeElement?.getAttribute("aria-label")).toBe("Commerce");

    moveTo(25);
    await wait(FLOAT_OPEN_MS * 3);
    expect(floating()).toBe(false);
    // The link under the pointer went with the list, so no leave comes: a move over the page says it left.
    fireEvent.pointerMove(screen.getByRole("button", { name: "On the page" }), { ...mouse, clientX: 500, clientY: 100 });
    await openByPointer();
  });

  it("closes on a page chosen in it, and on the search button, which opens the palette", async () => {
    const router = await showCollapsed("/home");
    await openByPointer();
    fireEvent.click(screen.getByRole("link", { name: "Home" }));
    expect(floating()).toBe(false);
    moveTo(26);
    await wait(FLOAT_OPEN_MS * 3);
    expect(floating()).toBe(false);

    leave();
    await openByPointer();
    fireEvent.click(screen.getByRole("link", { name: "Commerce" }));
    fireEvent.click(screen.getByRole("link", { name: "Orders" }));
    await act(async () => void (await vi.runAllTimersAsync()));
    expect(router.state.location.pathname).toBe("/orders");
    expect(floating()).toBe(false);

    leave();
    await openByPointer();
    fireEvent.click(screen.getByRole("button", { name: "Search" }));
    expect(floating()).toBe(false);
    expect(openPalette).toHaveBeenCalledTimes(1);
  });

  it("opens at once for Tab, keeps the focus on the same link, and closes when the focus leaves", async () => {
    await showCollapsed();
    const railHome = screen.getByRole("link", { name: "Home" });
    // Focus put there by a press or by the page is not Tab.
    act(() => railHome.focus());
    expect(floating()).toBe(false);
    act(() => screen.getByRole("button", { name: "On the page" }).focus());

    fireEvent.keyDown(window, { key: "Tab" });
    act(() => railHome.focus());
    expect(floating()).toBe(true);
    const listHome = document.activeElement as HTMLElement;
    expect(listHome.textContent).toBe("Home");
    expect(listHome).not.toBe(railHome);

    fireEvent.keyDown(window, { key: "Tab" });
    act(() => screen.getByRole("button", { name: "On the page" }).focus());
    expect(floating()).toBe(false);
  });

  it.each([
    ["group", true, "/orders"],
    ["expand", false, "/orders"],
    ["expand", true, "/sale"],
  ] as const)("is not there with the setting %s, collapsed %s, on %s", async (hover, collapsed, path) => {
    useTheme.setState({ sidebarHover: hover });
    useSidebar.setState({ collapsed });
    await showCollapsed(path);
    expect(document.querySelector(".frame-float-slot")).toBeNull();
  });
});
