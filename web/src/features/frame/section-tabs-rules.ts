// The section tabs above a back-office page: the pages of the current
// page's cluster that the person may open, else those of its workspace's
// hub; the clusters of an item that has several (for the menu at the bar's
// start); the active tab, the one whose path is the longest prefix of the
// page's; and where the arrow keys move focus. Pure; section-tabs draws it.
import type { PermissionHolder } from "../../domain/account/permissions";
import { backOfficeGroups, childGate, type NavGroup, type NavItem } from "../../platform/navigation/catalogue";
import { isNavVisible, pathIsWithin, type ModuleCheck } from "../../platform/navigation/till-navigation";
import { menuKey } from "./palette/palette-entries";
import { clusterSections, type ClusterSection } from "./top-bar/crumbs";

export interface SectionTab {
  path: string;
  /** A key of the "pos" namespace. */
  labelKey: string;
  icon: string;
}

export interface SectionBar {
  tabs: SectionTab[];
  /** The item's clusters, when it has two or more with tabs this person may open. */
  clusters: ClusterSection[];
  activePath: string | null;
}

export interface SectionViewer {
  user: PermissionHolder | null | undefined;
  moduleOn?: ModuleCheck;
  businessType?: string | null;
}

function longestWithin<T extends { path: string }>(path: string, entries: readonly T[]): T | null {
  let best: T | null = null;
  for (const entry of entries) if (pathIsWithin(path, entry.path) && (!best || entry.path.length > best.path.length)) best = entry;
  return best;
}

/**
 * The workspace and item a path lies in: the longest matching overview, item
 * or child path wins; a page that is both an item of one workspace and a
 * child page of another's item belongs with the item whose cluster holds it.
 */
function placeOf(path: string, businessType?: string | null): { group: NavGroup; item: NavItem | null } | null {
  let best: { group: NavGroup; item: NavItem | null; weight: number } | null = null;
  const consider = (group: NavGroup, item: NavItem | null, base: string, weight: number) => {
    if (pathIsWithin(path, base) && (!best || weight > best.weight)) best = { group, item, weight };
  };
  for (const group of backOfficeGroups(businessType)) {
    consider(group, null, group.overviewPath, group.overviewPath.length);
    for (const item of group.items) {
      consider(group, item, item.path, item.path.length);
      for (const child of item.children ?? []) consider(group, item, child.path, child.path.length + 0.5);
    }
  }
  return best;
}

function clusterTabs(item: NavItem, path: string, viewer: SectionViewer): SectionTab[] {
  const children = (item.children ?? []).filter(
    (child) => !child.hidden && isNavVisible(childGate(item, child), viewer.user, viewer.moduleOn),
  );
  const current = longestWithin(path, children);
  const clusterKey = item.clusters?.length ? (current?.clusterKey ?? item.clusters[0]!.key) : undefined;
  return children
    .filter((child) => clusterKey === undefined || child.clusterKey === clusterKey)
    .map((child) => ({ path: child.path, labelKey: menuKey(child.labelKey), icon: child.icon }));
}

function hubTabs(group: NavGroup, viewer: SectionViewer): SectionTab[] {
  return group.items
    .filter((item) => isNavVisible(item, viewer.user, viewer.moduleOn))
    .map((item) => ({ path: item.path, labelKey: menuKey(item.labelKey), icon: item.icon }));
}

/** The bar for a path, or null when there is none to show (fewer than two tabs and fewer than two clusters). */
export function sectionBar(path: string, viewer: SectionViewer): SectionBar | null {
  const place = placeOf(path, viewer.businessType);
  if (!place) return null;
  let tabs = place.item ? clusterTabs(place.item, path, viewer) : [];
  if (tabs.length < 2) tabs = hubTabs(place.group, viewer);
  const clusters = place.item ? clusterSections(place.item.path, viewer.user, viewer.moduleOn) : [];
  if (tabs.length < 2 && clusters.length < 2) return null;
  return { tabs, clusters: clusters.length >= 2 ? clusters : [], activePath: longestWithin(path, tabs)?.path ?? null };
}

/** Where focus goes from tab `index` of `count` on a key: Right forward and Left back (mirrored right to left), Home and End the ends. */
export function tabFocusTarget(key: string, index: number, count: number, rtl: boolean): number | null {
  if (count === 0) return null;
  const forward = rtl ? "ArrowLeft" : "ArrowRight";
  const backward = rtl ? "ArrowRight" : "ArrowLeft";
  if (key === forward) return (index + 1) % count;
  if (key === backward) return (index - 1 + count) % count;
  if (key === "Home") return 0;
  if (key === "End") return count - 1;
  return null;
}
