// The back office's keyboard, as rules: its shortcuts (also what its sheet
// lists), its two-key chords with the permission each needs and whether it
// leads to the till (not offered in the web application), the pages Ctrl+1
// to Ctrl+9 open, and which key press is which. Pure; the frame's listener
// (back-office-keyboard) runs them.
import type { PermissionHolder } from "../../domain/account/permissions";
import { backOfficeGroups, deliveryWorkspace } from "../../platform/navigation/catalogue";
import { isNavVisible, type Gate, type ModuleCheck } from "../../platform/navigation/till-navigation";
import { matchShortcut, type ChordDef, type FieldContext, type KeyPress, type ShortcutDef } from "../../domain/till-core/shortcuts";

/** The back office's shortcuts in the sheet's order; the till-only ones are left out of the web application. */
const SHORTCUTS: readonly (ShortcutDef & { tillOnly?: boolean })[] = [
  { id: "commandPalette", key: "Ctrl+K", category: "General", global: true },
  { id: "lockScreen", key: "Ctrl+L", category: "General", global: true },
  { id: "showShortcuts", key: "Ctrl+/", code: "Ctrl+Slash", category: "General", global: true },
  { id: "showShortcutsHelp", key: "?", category: "General" },
  { id: "closeDialog", key: "Escape", category: "General", descriptive: true },
  { id: "switchToTill", key: "Ctrl+Shift+M", category: "Navigation", global: true, tillOnly: true },
  { id: "toggleSidebar", key: "Ctrl+\\", category: "Navigation", global: true },
  { id: "settings", key: "Ctrl+,", category: "Navigation", global: true, route: "/settings" },
  { id: "openNumberedPage", key: "Ctrl+1…9", category: "Navigation", descriptive: true },
  { id: "toggleSidebarBracket", key: "[", category: "Navigation" },
  { id: "historyBack", key: "Ctrl+[", category: "Navigation", global: true },
  { id: "historyForward", key: "Ctrl+]", category: "Navigation", global: true },
];

export function backOfficeShortcuts(web: boolean): ShortcutDef[] {
  return SHORTCUTS.filter((def) => !(web && def.tillOnly)).map(({ tillOnly: _tillOnly, ...def }) => def);
}

export interface BackOfficeChord extends ChordDef {
  /** Leads to the till: not offered in the web application. */
  toTill: boolean;
  /** Also makes the till the preferred mode. */
  switchesMode?: boolean;
}

const chord = (second: string, id: string, route: string, permission?: string): BackOfficeChord => ({
  id,
  first: "g",
  second,
  route,
  ...(permission ? { permission } : {}),
  atTill: true,
  toTill: false,
});
const tillChord = (second: string, id: string, route: string): BackOfficeChord => ({ ...chord(second, id, route), toTill: true });

export const BACK_OFFICE_CHORDS: readonly BackOfficeChord[] = [
  tillChord("s", "goToSale", "/sale"),
  tillChord("r", "goToReturns", "/returns"),
  tillChord("c", "goToCash", "/cash"),
  tillChord("t", "goToTransactions", "/transactions"),
  tillChord("e", "goToReports", "/reports"),
  tillChord("h", "goToOpenOrders", "/open-orders"),
  chord("p", "goToProducts", "/products", "admin.catalog.view"),
  chord("i", "goToInventory", "/inventory", "admin.inventory.view"),
  chord("o", "goToOrders", "/orders", "admin.orders.view"),
  chord("d", "goToDashboard", "/dashboard", "admin.dashboard.view"),
  chord("w", "goToHome", "/home"),
  chord("u", "goToUsers", "/users", "pos.user.view"),
  chord("m", "goToModules", "/modules", "admin.modules.view"),
  { ...tillChord("x", "goToTill", "/sale"), switchesMode: true },
];

/** The chords this person is offered: with their permission, and none to the till in the web application. */
export function offeredChords(user: PermissionHolder | null | undefined, web: boolean): BackOfficeChord[] {
  return BACK_OFFICE_CHORDS.filter((entry) => !(web && entry.toTill) && isNavVisible({ permission: entry.permission }, user));
}

export interface NumberedPagesInput {
  user: PermissionHolder | null | undefined;
  moduleOn: ModuleCheck;
  businessType?: string | null;
  /** Entries outside every workspace, in their order. */
  standalone?: readonly (Gate & { path: string })[];
}

export const MAX_NUMBERED_PAGES = 9;

/** What Ctrl+1 to Ctrl+9 open: Home, each workspace's overview with something to open, then the standalone entries. */
export function numberedPages({ user, moduleOn, businessType, standalone = [] }: NumberedPagesInput): string[] {
  const may = (gate: Gate) => isNavVisible(gate, user, moduleOn);
  const workspaces = backOfficeGroups(businessType)
    .filter((group) => group.items.some(may))
    .map((group) => group.overviewPath);
  if (may(deliveryWorkspace)) workspaces.push(deliveryWorkspace.path);
  return ["/home", ...workspaces, ...standalone.filter(may).map((entry) => entry.path)].slice(0, MAX_NUMBERED_PAGES);
}

/** The 1 to 9 of Ctrl+digit (by the key or, under another layout, its place); Meta is the document tabs'. */
export function numberedKey(press: KeyPress): number | null {
  if (!press.ctrlKey || press.metaKey || press.altKey || press.shiftKey || press.repeat) return null;
  const digit = /^[1-9]$/.test(press.key) ? press.key : /^Digit([1-9])$/.exec(press.code ?? "")?.[1];
  return digit ? Number(digit) : null;
}

/** The shortcut a key press is, among those offered. */
export function backOfficeShortcut(press: KeyPress, field: FieldContext, web: boolean): ShortcutDef | null {
  return matchShortcut(backOfficeShortcuts(web), press, field);
}
