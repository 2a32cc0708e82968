// What the side navigation shows for a path and a person: which menu (the
// till's or the back office's), the entries they may open, the current one,
// the pins and the badges. Pure rules; the components only draw them.
import type { OpenOrderSummary } from "../../../../contract/server";
import type { PermissionHolder } from "../../domain/account/permissions";
import { deliveryWorkspace, groupsInOrder, navigationCatalogue, type NavGroup, type NavItem } from "../../platform/navigation/catalogue";
import { isNavVisible, pathIsWithin, tillNavigation, type ModuleCheck, type TillNavEntry } from "../../platform/navigation/till-navigation";
import { paletteEntries, type PaletteEntry } from "./palette/palette-entries";
import { MAX_PINS, type SidebarMode } from "./sidebar-store";

export interface Viewer {
  user: PermissionHolder | null | undefined;
  moduleOn?: ModuleCheck;
}

const seen = (gate: { permission?: string; module?: string }, viewer: Viewer) => isNavVisible(gate, viewer.user, viewer.moduleOn);

/** A back-office or settings page: the back office's menu, and its frame's own handling of in-page navigation. */
export function inAdminArea(path: string): boolean {
  if (path === "/home") return true;
  if (pathIsWithin(path, deliveryWorkspace.path) || path === deliveryWorkspace.exactPath) return true;
  return navigationCatalogue.some(
    (group) => pathIsWithin(path, group.overviewPath) || group.items.some((item) => pathIsWithin(path, item.path)),
  );
}

/** The menu a path shows; a path of neither area keeps the last one. */
export function sidebarMode(path: string, last: SidebarMode): SidebarMode {
  if (inAdminArea(path)) return "admin";
  if (tillNavigation.some((page) => pathIsWithin(path, page.path))) return "pos";
  return last;
}

const KNOWN_PATHS: readonly string[] = [
  ...tillNavigation.map((page) => page.path),
  ...navigationCatalogue.flatMap((group) => [group.overviewPath, ...group.items.map((item) => item.path)]),
  deliveryWorkspace.path,
  "/home",
];

/** The longest known navigation path the path lies in: the entry marked current. */
export function currentEntryPath(path: string): string | null {
  let best: string | null = null;
  for (const known of KNOWN_PATHS) if (pathIsWithin(path, known) && (!best || known.length > best.length)) best = known;
  return best;
}

/** The workspace (group key, or "delivery") a path belongs to, if any. */
export function workspaceOf(path: string): string | null {
  if (pathIsWithin(path, deliveryWorkspace.path) || path === deliveryWorkspace.exactPath) return deliveryWorkspace.key;
  let best: { key: string; length: number } | null = null;
  for (const group of navigationCatalogue) {
    for (const base of [group.overviewPath, ...group.items.map((item) => item.path)]) {
      if (pathIsWithin(path, base) && (!best || base.length > best.length)) best = { key: group.key, length: base.length };
    }
  }
  return best?.key ?? null;
}

// ---- the till's menu ----

export interface TillMenuEntry extends TillNavEntry {
  /** Shown dimmed with a lock: needs an open shift. */
  locked: boolean;
}

export interface TillMenu {
  prominent: "openShift" | "sale" | null;
  first: TillMenuEntry[];
  rest: TillMenuEntry[];
}

export interface TillMenuInput extends Viewer {
  web: boolean;
  hasOpenShift: boolean;
  needsShift: boolean;
  canOpenShift: boolean;
}

const OPEN_WITHOUT_SHIFT = new Set(["/transactions", "/reports"]);

export function tillMenu(input: TillMenuInput): TillMenu {
  const locked = (path: string) => input.needsShift && !input.hasOpenShift && !OPEN_WITHOUT_SHIFT.has(path);
  const entries = (list: readonly TillNavEntry[]) =>
    list.filter((page) => seen(page, input)).map((page) => ({ ...page, locked: locked(page.path) }));
  let prominent: TillMenu["prominent"] = null;
  if (!input.web) {
    if (!input.hasOpenShift && input.canOpenShift) prominent = "openShift";
    else if (seen(tillNavigation[0]!, input)) prominent = "sale";
  }
  return { prominent, first: entries(tillNavigation.slice(1, 6)), rest: entries(tillNavigation.slice(6)) };
}

export type BadgeColour = "warning" | "destructive" | "success" | "primary" | "muted";
export interface Badge {
  count: number;
  colour: BadgeColour;
  pulse?: boolean;
}

/** The orders waiting at this till besides the one on screen: those with items that it can switch to. */
export function waitingOrdersCount(
  orders: readonly Pick<OpenOrderSummary, "isCurrent" | "itemCount" | "heldOnServer">[] | undefined,
): number {
  return (orders ?? []).filter(
    (order) => !order.isCurrent && order.itemCount > 0 && order.heldOnServer !== "elsewhere" && order.heldOnServer !== "needsConnection",
  ).length;
}

/** The open-order count on "Held Orders": only while a shift is open. */
export function openOrdersBadge(count: number, hasOpenShift: boolean): Badge | null {
  if (!hasOpenShift || count <= 0) return null;
  if (count >= 5) return { count, colour: "destructive", pulse: true };
  return { count, colour: count >= 3 ? "warning" : "muted" };
}

export function badgeText(count: number): string {
  return count >= 100 ? "99+" : String(count);
}

// ---- the back office's rail ----

export interface RailGroup {
  group: NavGroup;
  items: NavItem[];
}

export interface AdminRail {
  groups: RailGroup[];
  delivery: boolean;
  pins: PaletteEntry[];
}

export interface AdminRailInput extends Viewer {
  businessType?: string | null;
  pinnedPaths: readonly string[];
}

/** The workspace groups with something the person may open, the delivery workspace and the pins they may see. */
export function adminRail(input: AdminRailInput): AdminRail {
  const groups = groupsInOrder(input.businessType)
    .filter((group) => !group.settingsSurface)
    .map((group) => ({ group, items: group.items.filter((item) => seen(item, input)) }))
    .filter((entry) => entry.items.length > 0);
  return { groups, delivery: seen(deliveryWorkspace, input), pins: visiblePins(input.pinnedPaths, input) };
}

/** Pinned paths shown through the navigation entries; one that is none, or that the person may not see, is left out. */
export function visiblePins(pinnedPaths: readonly string[], viewer: Viewer): PaletteEntry[] {
  return pinnedPaths
    .map((path) => paletteEntries.find((entry) => entry.path === path && entry.section === "admin"))
    .filter((entry): entry is PaletteEntry => entry !== undefined && seen(entry, viewer))
    .slice(0, MAX_PINS);
}

/** Where "Switch to Admin" leads. */
export function adminStartPath(user: PermissionHolder | null | undefined): string {
  return isNavVisible({ permission: "admin.dashboard.view" }, user) ? "/home" : "/sale";
}

/** The avatar's letters: "?" for no name; a missing name counts as "User". */
export function avatarLetters(name: string | null | undefined): string {
  const words = (name ?? "User").trim().split(/\s+/).filter(Boolean);
  if (words.length === 0) return "?";
  const picked = words.length > 1 ? [words[0]!, words[words.length - 1]!] : words;
  return picked.map((word) => Array.from(word)[0]!.toLocaleUpperCase()).join("");
}
