import { createMemoryHistory, createRootRoute, createRouter, RouterProvider, useLocation } from "@tanstack/react-router";
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { i18n } from "../../platform/i18n";
import { DocumentTabs, forgetRestore, tabKey } from "./document-tabs";
import { useDocumentLabel, useTabs } from "./tabs-store";

// A page that names its document the way an order page would: by its number, once known.
function OrderPage() {
  const path = useLocation({ select: (location) => location.pathname });
  const number = path.startsWith("/orders/") ? path.slice("/orders/".length).toUpperCase() : null;
  useDocumentLabel(number ? "Rania Khoury" : null, number);
  return null;
}

async function showTabs(at: string) {
  const router = createRouter({
    routeTree: createRootRoute({
      component: () => (
        <>
          <DocumentTabs />
          <OrderPage />
        </>
      ),
    }),
    history: createMemoryHistory({ initialEntries: [at] }),
  });
  render(<RouterProvider router={router} />);
  await screen.findByRole("tablist", { name: "Open documents" });
  return router;
}

const tabs = () => within(screen.getByRole("tablist")).queryAllByRole("tab");
const labels = () => tabs().map((tab) => tab.textContent);
const active = () => tabs().find((tab) => tab.getAttribute("aria-selected") === "true")?.textContent ?? null;
const press = (init: KeyboardEventInit) =>
  act(async () => {
    fireEvent.keyDown(window, init);
  });
const metaKey = (key: string, code: string) => press({ key, code, metaKey: true });

beforeEach(() => {
  forgetRestore();
  useTabs.setState({ tabs: [], activeId: null });
});
afterEach(cleanup);

describe("the document tabs row", () => {
  it("opens a tab for the first page, follows the page in it, and names it by the page's document", async () => {
    const router = await showTabs("/orders");
    expect(labels()).toEqual(["Orders"]);
    await act(() => router.navigate({ to: "/orders/ord_7" } as never));
    expect(labels()).toEqual(["Rania Khoury · ORD_7"]);
    // Another page in the same tab forgets the label of the one before.
    await act(() => router.navigate({ to: "/suppliers" } as never));
    expect(labels()).toEqual(["Suppliers"]);
  });

  it("takes Meta with T, a digit, 9 and W, by the key's place under an Arabic layout too", async () => {
    const router = await showTabs("/orders");
    await metaKey("ف", "KeyT");
    expect(router.state.location.pathname).toBe("/home");
    expect(labels()).toEqual(["Orders", "Home"]);
    await act(() => router.navigate({ to: "/suppliers" } as never));
    expect(labels()).toEqual(["Orders", "Suppliers"]);
    await metaKey("١", "Digit1");
    expect([router.state.location.pathname, active()]).toEqual(["/orders", "Orders"]);
    await metaKey("9", "Digit9");
    expect([router.state.location.pathname, active()]).toEqual(["/suppliers", "Suppliers"]);
    // Ctrl or Alt with it is some other key's business.
    await press({ key: "w", code: "KeyW", metaKey: true, ctrlKey: true });
    expect(labels()).toEqual(["Orders", "Suppliers"]);
    await metaKey("ص", "KeyW");
    expect([router.state.location.pathname, labels()]).toEqual(["/orders", ["Orders"]]);
    // The only tab closed: none is active, and the page stays where it was.
    await metaKey("w", "KeyW");
    expect([router.state.location.pathname, labels(), useTabs.getState().activeId]).toEqual(["/orders", [], null]);
  });

  it("brings the last open document back after a restart on Home, once", async () => {
    const stored = { id: "t1-1", path: "/orders/ord_3?tab=lines", title: "Orders", documentLabel: null };
    useTabs.setState({ tabs: [stored, { ...stored, id: "t1-2", path: "/settings/users" }], activeId: "t1-1" });
    const router = await showTabs("/home");
    await screen.findByText("Rania Khoury · ORD_3");
    expect(router.state.location.href).toBe("/orders/ord_3?tab=lines");
    // The settings page's tab was stale.
    expect(labels()).toEqual(["Rania Khoury · ORD_3"]);
    // Home chosen later is just a page: the tab follows it.
    await act(() => router.navigate({ to: "/home" } as never));
    expect(labels()).toEqual(["Home"]);
  });

  it("names the tabs of known pages in the language of now, whichever they were opened in", async () => {
    const router = await showTabs("/orders");
    fireEvent.click(screen.getByRole("button", { name: "New tab" }));
    await act(() => router.navigate({ to: "/price-lists" } as never));
    // A tab of a page no menu names keeps the title it was given.
    useTabs.setState((state) => ({ tabs: [...state.tabs, { id: "t1-9", path: "/somewhere", title: "Somewhere", documentLabel: null }] }));
    await act(() => i18n.changeLanguage("fr"));
    expect(labels()).toEqual(["Commandes", "Listes de prix", "Somewhere"]);
  });

  it("closes a tab by its button or a middle click, going where the close leads", async () => {
    const router = await showTabs("/orders");
    fireEvent.click(screen.getByRole("button", { name: "New tab" }));
    await act(() => router.navigate({ to: "/suppliers" } as never));
    fireEvent.click(tabs()[0]!);
    expect(router.state.location.pathname).toBe("/orders");
    fireEvent.click(screen.getByRole("button", { name: "Close Orders" }));
    expect([router.state.location.pathname, labels()]).toEqual(["/suppliers", ["Suppliers"]]);
    fireEvent(tabs()[0]!, new MouseEvent("auxclick", { bubbles: true, button: 1 }));
    expect(labels()).toEqual([]);
  });
});

describe("a tab key", () => {
  it.each([
    [{ key: "t", code: "KeyT" }, "t"],
    [{ key: "T", code: "KeyT" }, "t"],
    // French: Z where an English keyboard has W is still Z; the digit row gives its digits.
    [{ key: "z", code: "KeyW" }, "z"],
    [{ key: "&", code: "Digit1" }, "1"],
    // Arabic letters and digits: by the place.
    [{ key: "ف", code: "KeyT" }, "t"],
    [{ key: "٣", code: "Digit3" }, "3"],
    [{ key: "Enter", code: "Enter" }, "enter"],
  ])("%j stands for %s", (event, key) => {
    expect(tabKey(event)).toBe(key);
  });
});
