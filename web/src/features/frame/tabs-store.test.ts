import { beforeEach, describe, expect, it } from "vitest";
import { documentLabel, isTabPath, useTabs, withoutStale } from "./tabs-store";

describe("document tabs", () => {
  beforeEach(() => useTabs.setState({ tabs: [], activeId: null }));

  it("opens, tracks the page in the active tab and keeps its label only on the same page", () => {
    const tabs = useTabs.getState();
    const first = tabs.open("/sales/invoices/inv_1", "Invoices");
    tabs.setDocumentLabel(documentLabel(["  Rania ", "", "INV-0001"]));
    tabs.track("/sales/invoices/inv_1?tab=lines", "Invoices");
    expect(useTabs.getState().tabs[0]).toMatchObject({ id: first, documentLabel: "Rania · INV-0001" });
    tabs.track("/sales/invoices/inv_2", "Invoices");
    expect(useTabs.getState().tabs[0]).toMatchObject({ path: "/sales/invoices/inv_2", documentLabel: null });
  });

  it("closing the active tab goes to the one now at its place, else the last, else nowhere", () => {
    const tabs = useTabs.getState();
    const a = tabs.open("/orders", "Orders");
    const b = tabs.open("/suppliers", "Suppliers");
    const c = tabs.open("/inventory", "Inventory");
    tabs.activate(b);
    expect(tabs.close(b)).toBe("/inventory");
    expect(useTabs.getState().activeId).toBe(c);
    expect(tabs.close(a)).toBeNull();
    expect(tabs.close(c)).toBeNull();
    expect(useTabs.getState()).toMatchObject({ tabs: [], activeId: null });
  });

  it("moves within the list only, and closes the others", () => {
    const tabs = useTabs.getState();
    const ids = ["/orders", "/suppliers", "/inventory"].map((path) => tabs.open(path, path));
    tabs.move(0, 2);
    tabs.move(0, 7);
    expect(useTabs.getState().tabs.map((tab) => tab.path)).toEqual(["/suppliers", "/inventory", "/orders"]);
    tabs.closeOthers(ids[1]!);
    expect(useTabs.getState()).toMatchObject({ tabs: [{ path: "/suppliers" }], activeId: ids[1] });
    // A tab already gone keeps the others open.
    tabs.closeOthers(ids[0]!);
    expect(useTabs.getState()).toMatchObject({ tabs: [{ path: "/suppliers" }], activeId: ids[1] });
  });

  it("drops settings and till pages, and an active id whose tab went", () => {
    expect([isTabPath("/sales/invoices/inv_1?x=1"), isTabPath("/settings/users"), isTabPath("/sale"), isTabPath("/home")]).toEqual([
      true,
      false,
      false,
      true,
    ]);
    const tab = (id: string, path: string) => ({ id, path, title: path, documentLabel: null });
    expect(withoutStale({ tabs: [tab("1", "/orders"), tab("2", "/settings/roles"), tab("3", "/sale")], activeId: "2" })).toEqual({
      tabs: [tab("1", "/orders")],
      activeId: null,
    });
    expect(documentLabel([" ", null])).toBeNull();
  });
});

describe("tab titles and the chrome row's lead", async () => {
  const { tabTitleKeys } = await import("./document-tabs");
  const { chromeLeadRem } = await import("./chrome-row");

  it.each([
    ["/home", ["navItem.home"]],
    ["/orders", ["navItem.orders"]],
    ["/products/new", ["navItem.products", "frame.crumb.new"]],
    ["/orders/ord_1", ["navItem.orders"]],
    // A page of a cluster of section tabs is named with its cluster; a record under it is not.
    ["/accounting/journal-entries", ["accountingClusters.books", "navItem.accountingJournalEntries"]],
    ["/accounting/journal-entries/je_1", ["navItem.accountingJournalEntries"]],
    ["/nowhere", []],
  ])("%s is titled %j", (path, keys) => {
    expect(tabTitleKeys(path)).toEqual(keys);
  });

  it("is as wide as the sidebar, less the room of Apple's window buttons, never under 7.5 rem", () => {
    expect(chromeLeadRem(15, false)).toBe(15.5);
    expect(chromeLeadRem(15, true)).toBe(11.25);
    expect(chromeLeadRem(3.5, true)).toBe(7.5);
  });
});
