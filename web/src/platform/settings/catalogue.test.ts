import { describe, expect, it } from "vitest";
import { createMemoryHistory, createRootRouteWithContext, createRouter, Outlet } from "@tanstack/react-router";
import { buildRouteTree } from "../../app/route-tree";
import type { PageContext } from "../../app/page-context";
import { i18n } from "../i18n";
import { itemVisible, rowVisible, settingsCatalogue, settingsItems, type SettingsItem, type SettingsViewer } from "./catalogue";
import { normaliseSearchText } from "./search-text";

const person = (...permissions: string[]) => ({ permissions });
const modulesOn =
  (...ids: string[]) =>
  (id: string) =>
    ids.includes(id);
const shown = (viewer: SettingsViewer) => settingsItems.filter((item) => itemVisible(item, viewer)).map((item) => item.key);

describe("the settings catalogue", () => {
  it("gates every row on something the navigation knows, in a till and on the web", () => {
    for (const session of ["terminal", "web", null] as const) {
      for (const item of settingsItems) {
        for (const row of item.rows) expect(() => rowVisible(row, item, { user: person(), session })).not.toThrow();
      }
    }
  });

  it("names the row and the path of a gate on a page that no navigation entry declares", () => {
    const item: SettingsItem = { key: "printing", labelKey: "x", path: "/settings/printing", rows: [] };
    const row = { key: "labels", labelKey: "y", gate: { from: "nav" as const, path: "/settings/labels" } };
    expect(() => rowVisible(row, item, { user: person(), session: "terminal" })).toThrow(/printing\.labels.*\/settings\/labels/);
  });

  it.each([
    ["a person with no permissions on the web", { user: person(), session: "web" }, ["account", "preferences", "device", "support"]],
    ["the same person in a till", { user: person(), session: "terminal" }, ["account", "preferences", "device", "sync", "support"]],
    ["a session of unknown kind, taken as the web", { user: person(), session: null }, ["account", "preferences", "device", "support"]],
    [
      "whoever sees the business settings",
      { user: person("admin.settings.view"), session: "web" },
      ["account", "preferences", "device", "general", "receipts", "notifications", "support"],
    ],
    [
      "purchase orders with the module off",
      { user: person("admin.purchasing.po.view"), session: "web", moduleOn: modulesOn() },
      ["account", "preferences", "device", "support"],
    ],
    [
      "purchase orders with the module on",
      { user: person("admin.purchasing.po.view"), session: "web", moduleOn: modulesOn("purchasing") },
      ["account", "preferences", "device", "purchasing", "support"],
    ],
    [
      "the kitchen needs the restaurant module beside the permission",
      { user: person("admin.business.update_config"), session: "web", moduleOn: modulesOn("restaurant") },
      [
        "account",
        "preferences",
        "device",
        "orderTypes",
        "scaleLabels",
        "quickAdd",
        "sharedBarcodes",
        "inStoreBarcodes",
        "kitchen",
        "employeeSales",
        "paymentMethods",
        "support",
      ],
    ],
  ] as const)("shows %s the pages %j", (_case, viewer, keys) => {
    expect(shown(viewer)).toEqual(keys);
  });

  it("hides the till's own rows of a page on the web and keeps its rows for everyone", () => {
    const preferences = settingsItems.find((item) => item.key === "preferences")!;
    const rows = (session: "web" | "terminal") =>
      preferences.rows.filter((row) => rowVisible(row, preferences, { user: person(), session })).map((row) => row.key);
    expect(rows("web")).not.toContain("saleScreen");
    expect(rows("web")).toContain("shortcuts");
    expect(rows("terminal")).toEqual(preferences.rows.map((row) => row.key));
  });

  it("names every group, page and row in English, French and Arabic", async () => {
    const keys = [
      "settingsApp.title",
      ...settingsCatalogue.flatMap((group) => (group.labelKey ? [group.labelKey] : [])),
      ...settingsItems.flatMap((item) => [item.labelKey, ...item.rows.map((row) => row.labelKey)]),
    ];
    for (const language of ["en", "fr", "ar"]) {
      await i18n.loadLanguages(language);
      await i18n.loadNamespaces("admin");
      const missing = keys.filter((key) => !i18n.exists(key, { ns: "admin", lng: language, fallbackLng: [] }));
      expect(missing, language).toEqual([]);
    }
  });

  it("has a route for every page", async () => {
    for (const { path } of settingsItems) {
      const root = createRootRouteWithContext<PageContext>()({ component: Outlet });
      const state = { user: { permissions: [] }, sessionType: "terminal" };
      const router = createRouter({
        routeTree: buildRouteTree(root),
        context: { session: { getState: () => state } } as unknown as PageContext,
        history: createMemoryHistory({ initialEntries: [path] }),
      });
      await router.load();
      expect(
        router.state.matches.some((match) => match.fullPath === path),
        path,
      ).toBe(true);
    }
  });
});

describe("search text", () => {
  it.each([
    ["Café  crème ", "cafe creme"],
    ["المزامنة", "المزامنه"],
    ["مُستوى", "مستوي"],
    ["الإعـــدادات", "الإعدادات"],
  ])("%j reads as %j", (text, normalised) => {
    expect(normaliseSearchText(text)).toBe(normaliseSearchText(normalised));
  });
});
