// The top bar's breadcrumbs for a path: the navigation catalogue's trail for
// back-office pages, with the cluster of an item's tab before the last
// crumb, else one crumb from the till's own table.
import { backOfficeGroups, childGate, type NavChild, type NavItem } from "../../../platform/navigation/catalogue";
import { breadcrumbs } from "../../../platform/navigation/breadcrumbs";
import { isNavVisible, pathIsWithin, type ModuleCheck } from "../../../platform/navigation/till-navigation";
import type { PermissionHolder } from "../../../domain/account/permissions";
import { menuKey } from "../palette/palette-entries";

export interface TopBarCrumb {
  /** A dictionary key of the "pos" namespace. */
  labelKey: string;
  path: string | null;
  /** A cluster crumb: the item whose clusters the switcher lists, and the cluster the path lies in. */
  cluster?: { itemPath: string; clusterKey: string };
}

const OWN: Record<string, string> = {
  "/sale": "sale",
  "/returns": "returns",
  "/cash": "cash",
  "/transactions": "transactions",
  "/reports": "reports",
  "/open-orders": "openOrders",
  "/profile": "profile",
  "/quick-count": "quickCount",
  "/quick-waste": "quickWaste",
  "/kitchen": "kitchen",
  "/tables": "tables",
  "/deliveries": "deliveries",
  "/home": "home",
  "/dashboard": "dashboard",
  "/customers": "customers",
  "/delivery": "delivery",
  "/discounts": "discounts",
  "/roles": "roles",
  "/settings/roles": "roles",
  "/settings/users": "users",
  "/users": "users",
  "/settings/modules": "modules",
  "/modules": "modules",
  "/settings/rates": "rates",
  "/exchange-rates": "rates",
};

const LEAF_KEYS: Record<string, string> = { new: "new", newIngredient: "newIngredient", edit: "edit", details: "details" };

/** The item with clusters that holds the path in one of its tabs, and that tab. */
function clusterOf(path: string): { item: NavItem; tab: NavChild } | null {
  for (const group of backOfficeGroups()) {
    for (const item of group.items) {
      if (!item.clusters?.length) continue;
      const tab = item.children?.find((child) => child.clusterKey && pathIsWithin(path, child.path));
      if (tab) return { item, tab };
    }
  }
  return null;
}

export function topBarCrumbs(path: string): TopBarCrumb[] {
  const trail = breadcrumbs(path);
  if (trail.length === 0) {
    if (OWN[path]) return [{ labelKey: `frame.crumb.${OWN[path]}`, path: null }];
    const delivery = /^\/delivery\/([^/]+)$/.exec(path);
    if (delivery) {
      return [
        { labelKey: "frame.crumb.deliveries", path: "/deliveries" },
        { labelKey: "frame.crumb.details", path: null },
      ];
    }
    return [];
  }
  const crumbs: TopBarCrumb[] = trail.map((crumb, index) => {
    const last = index === trail.length - 1;
    const labelKey = LEAF_KEYS[crumb.labelKey] ? `frame.crumb.${LEAF_KEYS[crumb.labelKey]}` : menuKey(crumb.labelKey);
    return { labelKey, path: last ? null : crumb.path };
  });
  const within = clusterOf(path);
  const cluster = within?.item.clusters?.find((candidate) => candidate.key === within.tab.clusterKey);
  if (within && cluster && crumbs.length >= 2) {
    crumbs.splice(crumbs.length - 1, 0, {
      labelKey: menuKey(cluster.labelKey),
      path: null,
      cluster: { itemPath: within.item.path, clusterKey: cluster.key },
    });
  }
  return crumbs;
}

export interface ClusterSection {
  key: string;
  labelKey: string;
  tabs: { path: string; labelKey: string; icon: string }[];
}

/** The item's clusters with the tabs this person may see; clusters left without tabs are dropped. */
export function clusterSections(itemPath: string, user: PermissionHolder | null | undefined, moduleOn?: ModuleCheck): ClusterSection[] {
  const item = backOfficeGroups()
    .flatMap((group) => group.items)
    .find((candidate) => candidate.path === itemPath);
  if (!item?.clusters) return [];
  return item.clusters
    .map((cluster) => ({
      key: cluster.key,
      labelKey: menuKey(cluster.labelKey),
      tabs: (item.children ?? [])
        .filter((tab) => tab.clusterKey === cluster.key && !tab.hidden && isNavVisible(childGate(item, tab), user, moduleOn))
        .map((tab) => ({ path: tab.path, labelKey: menuKey(tab.labelKey), icon: tab.icon })),
    }))
    .filter((section) => section.tabs.length > 0);
}
