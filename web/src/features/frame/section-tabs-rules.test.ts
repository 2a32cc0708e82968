import { describe, expect, it } from "vitest";
import { sectionBar, tabFocusTarget } from "./section-tabs-rules";

const person = (...permissions: string[]) => ({ permissions });
const modulesOn =
  (...ids: string[]) =>
  (id: string) =>
    ids.includes(id);
const accountant = { user: person("admin.accounting.view"), moduleOn: modulesOn("accounting", "sales", "purchasing") };
const paths = (bar: ReturnType<typeof sectionBar>) => bar?.tabs.map((tab) => tab.path);

describe("the section tabs", () => {
  it("are the current cluster's pages, with a menu of the item's clusters and the longest prefix active", () => {
    const bar = sectionBar("/accounting/journal-entries/new", accountant);
    expect(paths(bar)).toEqual([
      "/accounting/dashboard",
      "/accounting/journal-entries",
      "/accounting/reports",
      "/accounting/fiscal-periods",
      "/accounting/journal-reconciliation",
    ]);
    expect(bar?.activePath).toBe("/accounting/journal-entries");
    expect(bar?.clusters.map((cluster) => cluster.key)).toEqual(["books", "subledgers", "cash", "tax", "setup"]);
    expect(paths(sectionBar("/accounting/wht", accountant))).toEqual([
      "/accounting/calendar",
      "/accounting/returns",
      "/accounting/wht",
      "/accounting/cit",
      "/accounting/salary-tax",
    ]);
  });

  it("leave out the pages whose module is off, and the clusters left empty", () => {
    const bar = sectionBar("/accounting/receivables", { ...accountant, moduleOn: modulesOn("accounting", "sales") });
    expect(paths(bar)).toEqual(["/accounting/receivables", "/accounting/collections"]);
    expect(bar?.clusters.find((cluster) => cluster.key === "subledgers")?.tabs.map((tab) => tab.path)).not.toContain(
      "/accounting/payables",
    );
  });

  it("fall back to the workspace hub's pages when the cluster leaves fewer than two", () => {
    const stock = sectionBar("/inventory/shortfalls", { user: person("admin.inventory.view"), moduleOn: modulesOn() });
    expect(paths(stock)).toEqual(["/inventory", "/inventory/shortfalls"]);
    expect(stock?.activePath).toBe("/inventory/shortfalls");
    expect(stock?.clusters).toEqual([]);
  });

  it("without clusters are all the item's pages the person may open", () => {
    const purchasing = sectionBar("/purchasing/receiving/new", {
      user: person("admin.purchasing.po.view"),
      moduleOn: modulesOn("purchasing"),
    });
    expect(paths(purchasing)).toEqual(["/purchasing/orders", "/purchasing/receiving", "/purchasing/invoices", "/purchasing/returns"]);
    expect(purchasing?.activePath).toBe("/purchasing/receiving");
  });

  it.each([
    ["a workspace with one page the person may open", "/shift-history", person("pos.shift.view_all")],
    ["a path of no workspace", "/sale", person("admin.inventory.view")],
    ["nobody", "/inventory", null],
  ])("are not shown for %s", (_why, path, user) => {
    expect(sectionBar(path, { user, moduleOn: modulesOn() })).toBeNull();
  });

  it.each([
    ["Right moves forward", "ArrowRight", 1, false, 2],
    ["Left moves back", "ArrowLeft", 1, false, 0],
    ["Right wraps to the first", "ArrowRight", 3, false, 0],
    ["right to left, Left moves forward", "ArrowLeft", 1, true, 2],
    ["right to left, Right moves back", "ArrowRight", 0, true, 3],
    ["Home goes to the first", "Home", 2, true, 0],
    ["End goes to the last", "End", 0, false, 3],
    ["another key moves nothing", "ArrowDown", 1, false, null],
  ] as const)("%s", (_why, key, index, rtl, target) => {
    expect(tabFocusTarget(key, index, 4, rtl)).toBe(target);
  });
});
