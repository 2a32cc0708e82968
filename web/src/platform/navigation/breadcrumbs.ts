// The trail above a back-office page and where "up" leads, read from the
// navigation catalogue.
import { backOfficeGroups, deliveryWorkspace } from "./catalogue";
import { pathIsWithin } from "./till-navigation";

export interface Crumb {
  path: string;
  labelKey: string;
}

interface Entry extends Crumb {
  parent: string | null;
  exact?: boolean;
}

// These items only redirect to a child, so a child's "up" skips them.
const REDIRECT_ONLY = new Set(["/purchasing", "/consignment", "/channels", "/commissions", "/production"]);
const OWN_LABELS: Record<string, string> = {
  "/delivery-apps/report": "navItem.deliveryAppsReport",
  "/delivery-apps/statements": "navItem.deliveryAppsStatements",
};

function buildEntries(): Map<string, Entry> {
  const entries = new Map<string, Entry>();
  const add = (entry: Entry) => {
    if (!entries.has(entry.path)) entries.set(entry.path, entry);
  };
  add({ path: "/home", labelKey: "navItem.home", parent: null });
  for (const group of backOfficeGroups()) {
    add({ path: group.overviewPath, labelKey: group.labelKey, parent: "/home" });
    for (const item of group.items) {
      add({ path: item.path, labelKey: item.labelKey, parent: group.overviewPath });
      for (const child of item.children ?? []) {
        add({ path: child.path, labelKey: child.labelKey, parent: REDIRECT_ONLY.has(item.path) ? group.overviewPath : item.path });
      }
    }
  }
  add({ path: deliveryWorkspace.path, labelKey: deliveryWorkspace.labelKey, parent: "/home" });
  add({ path: deliveryWorkspace.exactPath, labelKey: deliveryWorkspace.labelKey, parent: "/home", exact: true });
  for (const [path, labelKey] of Object.entries(OWN_LABELS)) add({ path, labelKey, parent: "/delivery-apps" });
  return entries;
}

const entries = buildEntries();

function entryFor(path: string): Entry | null {
  let best: Entry | null = null;
  for (const entry of entries.values()) {
    const applies = entry.exact ? path === entry.path : pathIsWithin(path, entry.path);
    if (applies && (!best || entry.path.length > best.path.length)) best = entry;
  }
  return best;
}

function leafLabel(path: string, base: string): string {
  if (path.endsWith("/new")) return "new";
  if (path.endsWith("/new-ingredient")) return "newIngredient";
  return pathIsWithin(base, "/products") ? "edit" : "details";
}

export function breadcrumbs(path: string): Crumb[] {
  const entry = entryFor(path);
  if (!entry) return [];
  const trail: Crumb[] = [];
  for (let at: Entry | undefined = entry; at; at = at.parent ? entries.get(at.parent) : undefined) {
    trail.unshift({ path: at.path, labelKey: at.labelKey });
    if (trail.length > 8) break;
  }
  if (path !== entry.path) trail.push({ path, labelKey: leafLabel(path, entry.path) });
  return trail;
}

/** Where "up" leads from a page: its parent in the catalogue. */
export function upTarget(path: string): string | null {
  const entry = entryFor(path);
  if (!entry) return null;
  return path === entry.path ? entry.parent : entry.path;
}
