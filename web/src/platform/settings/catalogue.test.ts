import { describe, expect, it } from "vitest";
import { createMemoryHistory, createRootRouteWithContext, createRouter, Outlet } from "@tanstack/react-router";
import { buildRouteTree } from "../../app/route-tree";
import type { PageContext } from "../../app/page-context";
import { i18n } from "../i18n";
import {
  firstSettingsPath,
  guardSettingsRoute,
  itemVisible,
  oldSettingsTab,
  rowVisible,
  settingsCatalogue,
  settingsItems,
  visibleCatalogue,
  type SettingsItem,
  type SettingsRow,
  type SettingsViewer,
} from "./catalogue";
import { isCurrentItem, searchSettings } from "./search";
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
    const item: SettingsItem = { key: "printing", labelKey: "x", icon: "printer", path: "/settings/printing", rows: [] };
    const row: SettingsRow = {
      key: "labels",
      labelKey: "y",
      descKey: "z",
      icon: "printer",
      gate: { from: "nav", path: "/settings/labels" },
      value: { kind: "none" },
    };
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
      ...settingsItems.flatMap((item) => [item.labelKey, ...item.rows.flatMap((row) => [row.labelKey, row.descKey])]),
      ...settingsItems.flatMap((item) => item.rows.flatMap((row) => (row.value.unitKey ? [`${row.value.unitKey}_other`] : []))),
    ];
    for (const language of ["en", "fr", "ar"]) {
      await i18n.loadLanguages(language);
      await i18n.loadNamespaces("admin");
      const missing = keys.filter((key) => !i18n.exists(key, { ns: "admin", lng: language, fallbackLng: [] }));
      expect(missing, language).toEqual([]);
    }
  });

  it("has a route for every page", () => {
    const root = createRootRouteWithContext<PageContext>()({ component: Outlet });
    const router = createRouter({ routeTree: buildRouteTree(root), context: {} as PageContext, history: createMemoryHistory() });
    const paths = Object.keys(router.routesByPath);
    expect(settingsItems.map((item) => item.path).filter((path) => !paths.includes(path))).toEqual([]);
  });
});

describe("the settings routes' rules", () => {
  const nobody: SettingsViewer = { user: person(), session: "web" };

  it("lands a person who sees no back-office page on Account, and names an unknown page's key", () => {
    expect(firstSettingsPath(nobody)).toBe("/settings/account");
    expect(() => guardSettingsRoute("printing", nobody)).toThrow(/printing/);
  });

  it.each([
    ["a page of everyone's", "support", nobody, null],
    ["a back-office page without its permission", "users", nobody, { to: "/settings" }],
    ["the same with it", "users", { user: person("pos.user.view"), session: "web" }, null],
    ["the till's sync page on the web", "sync", nobody, { to: "/settings" }],
    ["the till's sync page in a till", "sync", { user: person(), session: "terminal" }, null],
  ] as const)("guards %s", (_case, key, viewer, verdict) => {
    expect(guardSettingsRoute(key, viewer as SettingsViewer)).toEqual(verdict);
  });

  it.each([
    [undefined, null],
    ["business", null],
    ["receipt", "/settings/receipts"],
    ["inventory", "/settings/stock"],
    ["purchasing", "/settings/purchasing"],
    ["preferences", "/settings/notifications"],
    ["device", "/settings/device"],
    ["printers", "/settings/device"],
    ["shortcuts", "/settings/preferences"],
    ["appearance", "/settings/preferences"],
    ["constructor", "/settings"],
    ["billing", "/settings"],
    [["printers"], "/settings"],
  ])("sends the old tab %j to %j", (tab, to) => {
    expect(oldSettingsTab(tab)).toBe(to);
  });

  it("highlights a page at its own path and below it, never a page whose path merely starts the same", () => {
    expect(isCurrentItem("/settings/users", "/settings/users")).toBe(true);
    expect(isCurrentItem("/settings/users", "/settings/users/u_1")).toBe(true);
    expect(isCurrentItem("/settings/users", "/settings/usersx")).toBe(false);
  });
});

describe("the settings search", () => {
  const texts: Record<string, string> = {
    "settingsApp.items.sync": "المزامنة",
    "settingsApp.rows.sync.syncQueue": "المبيعات غير المرسلة",
    "settingsApp.desc.sync.syncQueue": "مبيعات تنتظر",
    "settingsApp.items.support": "Support",
    "settingsApp.rows.support.version": "App version",
    "settingsApp.desc.support.version": "The version of this app.",
    "settingsApp.items.users": "People",
    "settingsApp.rows.users.members": "Team members",
    "settingsApp.desc.users.members": "Who works here.",
  };
  const text = (key: string) => texts[key] ?? key;
  const till: SettingsViewer = { user: person(), session: "terminal" };
  const found = (query: string, viewer: SettingsViewer = till) =>
    searchSettings(visibleCatalogue(viewer), query, viewer, text).flatMap((group) => group.items.map((item) => item.key));

  it.each([
    ["a final taa marbuta", "المزامنة", ["sync"]],
    ["a final haa", "المزامنه", ["sync"]],
    ["short vowels", "المُزامَنة", ["sync"]],
    ["a row's name and its description together", "version the version", ["support"]],
    ["upper case and blanks", "  APP   VERSION ", ["support"]],
    ["nothing", "no such setting", []],
  ])("finds the same pages written with %s", (_case, query, keys) => {
    expect(found(query)).toEqual(keys);
  });

  it("shows every visible page for an empty query and drops groups left empty", () => {
    expect(found("").length).toBe(visibleCatalogue(till).flatMap((group) => group.items).length);
    const groups = searchSettings(visibleCatalogue(till), "version", till, text);
    expect(groups.map((group) => group.key)).toEqual(["support"]);
  });

  it("matches only the rows the person sees", () => {
    expect(found("مبيعات تنتظر", { user: person(), session: "web" })).toEqual([]);
    expect(found("team members", { user: person(), session: "web" })).toEqual([]);
    expect(found("team members", { user: person("pos.user.view"), session: "web" })).toEqual(["users"]);
  });

  it("finds nothing, and does not choke, on a query of 500 characters", () => {
    expect(found("ة".repeat(500))).toEqual([]);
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
