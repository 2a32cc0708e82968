// The settings catalogue: the one table of the settings area's groups, the
// pages in each and the rows on each page, with who may see every row. A
// page is visible when one of its rows is, a group when one of its pages
// is; the command palette offers the visible pages that the navigation does
// not already list. Label keys are of the "admin" namespace.
import type { PermissionHolder } from "../../domain/account/permissions";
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

/** What a row would show beside its title: nothing, a text, a yes/no, or a count in its unit's words. */
export interface SettingsValue {
  kind: "text" | "none" | "boolean" | "count";
  /** A key of the "admin" namespace taking `count`. */
  unitKey?: string;
}

export interface SettingsRow {
  key: string;
  labelKey: string;
  descKey: string;
  icon: string;
  gate: SettingsGate;
  value: SettingsValue;
  /** Where the row leads, when it leads elsewhere than its own page. */
  to?: string;
}

export interface SettingsItem {
  key: string;
  labelKey: string;
  icon: string;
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

const none: SettingsValue = { kind: "none" };
const text: SettingsValue = { kind: "text" };
const count = (unit: string): SettingsValue => ({ kind: "count", unitKey: `settingsApp.units.${unit}` });

const kebab = (key: string) => key.replace(/[A-Z]/g, (letter) => `-${letter.toLowerCase()}`);

/** A row: its key, who sees it, its icon and what it shows (nothing unless said). */
type RowSpec = [key: string, gate: SettingsGate, icon: string, value?: SettingsValue];

function item(key: string, icon: string, rows: RowSpec[]): SettingsItem {
  return {
    key,
    labelKey: `settingsApp.items.${key}`,
    icon,
    path: `/settings/${kebab(key)}`,
    rows: rows.map(([row, gate, rowIcon, value = none]) => ({
      key: row,
      labelKey: `settingsApp.rows.${key}.${row}`,
      descKey: `settingsApp.desc.${key}.${row}`,
      icon: rowIcon,
      gate,
      value,
    })),
  };
}

/** An item with one row gated on a back-office page. */
const navItem = (key: string, icon: string, row: string, path: string, value: SettingsValue = none) =>
  item(key, icon, [[row, nav(path), icon, value]]);

function group(key: string, items: SettingsItem[], heading = true): SettingsGroup {
  return { key, labelKey: heading ? `settingsApp.groups.${key}` : null, items };
}

export const settingsCatalogue: readonly SettingsGroup[] = [
  group(
    "floor",
    [
      item("account", "user", [
        ["profile", everyone, "user", text],
        ["password", everyone, "lock"],
        ["pin", everyone, "keypad", { kind: "boolean" }],
        ["business", everyone, "store", text],
      ]),
      item("preferences", "sliders", [
        ["language", everyone, "languages", text],
        ["theme", everyone, "palette", text],
        ["displaySize", everyone, "zoom", text],
        ["sidebarStyle", everyone, "sidebar", text],
        ["menuHover", everyone, "pointer", text],
        ["rowHeight", everyone, "rows", text],
        ["saleScreen", tillOnly, "cart", none],
        ["catalogueLayout", tillOnly, "grid", text],
        ["pinnedLayout", tillOnly, "pin", text],
        ["cartLines", tillOnly, "list", text],
        ["outOfStock", tillOnly, "box", text],
        ["shortcuts", everyone, "keyboard", count("shortcuts")],
      ]),
      item("device", "monitor", [
        ["printers", { from: "own", writePermission: "admin.settings.update_store" }, "printer", count("configured")],
        ["register", tillOnly, "register", text],
        ["terminal", tillOnly, "monitor", text],
        ["printStation", tillOnly, "printer", text],
        ["updates", everyone, "download", text],
      ]),
      item("sync", "sync", [
        ["syncQueue", tillOnly, "upload", { kind: "count", unitKey: "settingsApp.units.waiting" }],
        ["syncHistory", tillOnly, "history"],
      ]),
    ],
    false,
  ),
  group("workspace", [
    navItem("general", "store", "business", "/settings/general", text),
    navItem("receipts", "receipt", "template", "/settings/general"),
    navItem("orderTypes", "orderTypes", "offered", "/settings/order-types", count("offered")),
    navItem("stock", "box", "lowStock", "/inventory", text),
    navItem("scaleLabels", "scale", "formats", "/settings/scale-labels"),
    navItem("quickAdd", "barcode", "guards", "/settings/quick-add", { kind: "boolean" }),
    navItem("sharedBarcodes", "barcode", "sharing", "/settings/shared-barcodes", { kind: "boolean" }),
    navItem("inStoreBarcodes", "barcode", "prefix", "/settings/in-store-barcodes", text),
    navItem("purchasing", "truck", "poApproval", "/purchasing/orders", { kind: "boolean" }),
    navItem("kitchen", "chef", "display", "/settings/kitchen"),
    navItem("employeeSales", "badge", "employeeSales", "/settings/employee-sales", { kind: "boolean" }),
    navItem("ai", "sparkles", "ai", "/settings/ai"),
    navItem("connectedApps", "plug", "connectedApps", "/settings/connected-apps", count("apps")),
    navItem("notifications", "bell", "userPreferences", "/settings/general"),
  ]),
  group("finance", [
    navItem("rates", "coins", "exchangeRate", "/settings/rates", text),
    navItem("paymentMethods", "wallet", "methods", "/settings/payment-methods", count("methods")),
  ]),
  group("organisation", [
    navItem("users", "users", "members", "/settings/users", count("members")),
    navItem("roles", "shield", "permissions", "/settings/roles", count("roles")),
    navItem("modules", "blocks", "enabled", "/settings/modules", count("enabled")),
  ]),
  group("support", [
    item("support", "help", [
      ["contact", everyone, "mail"],
      ["status", everyone, "activity"],
      ["feedback", everyone, "message"],
      ["performance", everyone, "gauge"],
      ["version", everyone, "info", text],
    ]),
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

/** The page of the catalogue with this key; a key that names none is a mistake in the routes. */
export function settingsItem(key: string): SettingsItem {
  const found = settingsItems.find((candidate) => candidate.key === key);
  if (!found) throw new Error(`no settings page has the key ${key}`);
  return found;
}

/** The pages the viewer sees, group by group; groups with none are left out. */
export function visibleCatalogue(viewer: SettingsViewer): SettingsGroup[] {
  return settingsCatalogue.flatMap((entry) => {
    const items = entry.items.filter((candidate) => itemVisible(candidate, viewer));
    return items.length > 0 ? [{ ...entry, items }] : [];
  });
}

/** Where "/settings" goes: the first page the viewer sees. */
export function firstSettingsPath(viewer: SettingsViewer): string {
  const first = settingsItems.find((candidate) => itemVisible(candidate, viewer));
  if (!first) throw new Error("no settings section is visible — the everyone-gated floor is missing");
  return first.path;
}

/** Null when the viewer may open the page of `key`, else where to go instead. */
export function guardSettingsRoute(key: string, viewer: SettingsViewer): { to: string } | null {
  return itemVisible(settingsItem(key), viewer) ? null : { to: "/settings" };
}

// The tabs the one settings page had, and the page each became.
const OLD_TABS: Record<string, string | null> = {
  business: null,
  receipt: "/settings/receipts",
  inventory: "/settings/stock",
  purchasing: "/settings/purchasing",
  preferences: "/settings/notifications",
  device: "/settings/device",
  printers: "/settings/device",
  shortcuts: "/settings/preferences",
  appearance: "/settings/preferences",
};

/** Where "/settings/general?tab=…" goes: null to stay (no tab, or "business"), else the page the tab became or "/settings". */
export function oldSettingsTab(tab: unknown): string | null {
  if (tab === undefined || tab === null || tab === "") return null;
  if (typeof tab !== "string" || !Object.hasOwn(OLD_TABS, tab)) return "/settings";
  return OLD_TABS[tab] ?? null;
}
