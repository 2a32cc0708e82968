// The settings catalogue: the one table of the settings area's groups, the
// pages in each and the rows on each page, with who may see every row. A
// page is visible when one of its rows is, a group when one of its pages
// is; the command palette offers the visible pages that the navigation does
// not already list. Label keys are of the "admin" namespace.
import type { PermissionHolder } from "../access/permissions";
import { childGate, navigationCatalogue } from "../navigation/catalogue";
import { isNavVisible, type Gate, type ModuleCheck } from "../navigation/till-navigation";
import type { SessionKind } from "../session/renewal";

/**
 * Who sees a row: everyone; whoever sees the back-office page that declares
 * `path`; or, for the till's own rows, only a till session and only with a
 * permission or module. `writePermission` hides nothing: the page asks it
 * before it lets the person edit.
 */
export type SettingsGate =
  | { from: "everyone" }
  | { from: "nav"; path: string }
  | { from: "own"; session?: "terminal"; permission?: string; module?: string; writePermission?: string };

export interface SettingsRow {
  key: string;
  labelKey: string;
  gate: SettingsGate;
}

export interface SettingsItem {
  key: string;
  labelKey: string;
  path: string;
  rows: readonly SettingsRow[];
}

export interface SettingsGroup {
  key: string;
  /** Null for the first group, which has no heading. */
  labelKey: string | null;
  items: readonly SettingsItem[];
}

/** The word "Settings" as the area and the palette name it. */
export const SETTINGS_TITLE_KEY = "settingsApp.title";

const everyone: SettingsGate = { from: "everyone" };
const tillOnly: SettingsGate = { from: "own", session: "terminal" };
const nav = (path: string): SettingsGate => ({ from: "nav", path });

const kebab = (key: string) => key.replace(/[A-Z]/g, (letter) => `-${letter.toLowerCase()}`);

function item(key: string, rows: [string, SettingsGate][]): SettingsItem {
  return {
    key,
    labelKey: `settingsApp.items.${key}`,
    path: `/settings/${kebab(key)}`,
    rows: rows.map(([row, gate]) => ({ key: row, labelKey: `settingsApp.rows.${key}.${row}`, gate })),
  };
}

/** An item with one row gated on a back-office page. */
const navItem = (key: string, row: string, path: string) => item(key, [[row, nav(path)]]);

function group(key: string, items: SettingsItem[], heading = true): SettingsGroup {
  return { key, labelKey: heading ? `settingsApp.groups.${key}` : null, items };
}

export const settingsCatalogue: readonly SettingsGroup[] = [
  group(
    "floor",
    [
      item("account", [
        ["profile", everyone],
        ["password", everyone],
        ["pin", everyone],
        ["business", everyone],
      ]),
      item("preferences", [
        ...["language", "theme", "displaySize", "sidebarStyle", "menuHover", "rowHeight"].map((row): [string, SettingsGate] => [
          row,
          everyone,
        ]),
        ...["saleScreen", "catalogueLayout", "pinnedLayout", "cartLines", "outOfStock"].map((row): [string, SettingsGate] => [
          row,
          tillOnly,
        ]),
        ["shortcuts", everyone],
      ]),
      item("device", [
        ["printers", { from: "own", writePermission: "admin.settings.update_store" }],
        ["register", tillOnly],
        ["terminal", tillOnly],
        ["printStation", tillOnly],
        ["updates", everyone],
      ]),
      item("sync", [
        ["syncQueue", tillOnly],
        ["syncHistory", tillOnly],
      ]),
    ],
    false,
  ),
  group("workspace", [
    navItem("general", "business", "/settings/general"),
    navItem("receipts", "template", "/settings/general"),
    navItem("orderTypes", "offered", "/settings/order-types"),
    navItem("stock", "lowStock", "/inventory"),
    navItem("scaleLabels", "formats", "/settings/scale-labels"),
    navItem("quickAdd", "guards", "/settings/quick-add"),
    navItem("sharedBarcodes", "sharing", "/settings/shared-barcodes"),
    navItem("inStoreBarcodes", "prefix", "/settings/in-store-barcodes"),
    navItem("purchasing", "poApproval", "/purchasing/orders"),
    navItem("kitchen", "display", "/settings/kitchen"),
    navItem("employeeSales", "employeeSales", "/settings/employee-sales"),
    navItem("ai", "ai", "/settings/ai"),
    navItem("connectedApps", "connectedApps", "/settings/connected-apps"),
    navItem("notifications", "userPreferences", "/settings/general"),
  ]),
  group("finance", [
    navItem("rates", "exchangeRate", "/settings/rates"),
    navItem("paymentMethods", "methods", "/settings/payment-methods"),
  ]),
  group("organisation", [
    navItem("users", "members", "/settings/users"),
    navItem("roles", "permissions", "/settings/roles"),
    navItem("modules", "enabled", "/settings/modules"),
  ]),
  group("support", [
    item(
      "support",
      ["contact", "status", "feedback", "performance", "version"].map((row): [string, SettingsGate] => [row, everyone]),
    ),
  ]),
];

/** Every settings page, in the catalogue's order. */
export const settingsItems: readonly SettingsItem[] = settingsCatalogue.flatMap((entry) => entry.items);

/** The back-office pages by path, each with the permission and module it needs. */
const navigationGates: ReadonlyMap<string, Gate> = new Map(
  navigationCatalogue.flatMap((entry) =>
    entry.items.flatMap((node): [string, Gate][] => [
      [node.path, { permission: node.permission, module: node.module }],
      ...(node.children ?? []).map((child): [string, Gate] => [child.path, childGate(node, child)]),
    ]),
  ),
);

/** Who is looking: the person, the kind of session ("web" when it is not known) and which modules are on. */
export interface SettingsViewer {
  user: PermissionHolder | null | undefined;
  session: SessionKind | null | undefined;
  moduleOn?: ModuleCheck;
}

/** Whether the viewer sees the row; a row gated on a page the navigation does not declare is a mistake in this table. */
export function rowVisible(row: SettingsRow, item: SettingsItem, viewer: SettingsViewer): boolean {
  const { gate } = row;
  if (gate.from === "everyone") return true;
  if (gate.from === "nav") {
    const page = navigationGates.get(gate.path);
    if (!page) throw new Error(`the settings row ${item.key}.${row.key} is gated on ${gate.path}, which no navigation entry declares`);
    return isNavVisible(page, viewer.user, viewer.moduleOn);
  }
  if (gate.session && gate.session !== (viewer.session ?? "web")) return false;
  return isNavVisible(gate, viewer.user, viewer.moduleOn);
}

export function itemVisible(item: SettingsItem, viewer: SettingsViewer): boolean {
  return item.rows.some((row) => rowVisible(row, item, viewer));
}

/** The rows of a page the viewer sees. */
export function visibleRows(item: SettingsItem, viewer: SettingsViewer): SettingsRow[] {
  return item.rows.filter((row) => rowVisible(row, item, viewer));
}
