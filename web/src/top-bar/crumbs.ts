// The top bar's breadcrumbs for a path: the navigation catalogue's trail for
// back-office pages, else one crumb from the till's own table.
import { breadcrumbs } from "../navigation/breadcrumbs";
import { menuKey } from "../palette/palette-entries";

export interface TopBarCrumb {
  /** A dictionary key of the "pos" namespace. */
  labelKey: string;
  path: string | null;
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

export function topBarCrumbs(path: string): TopBarCrumb[] {
  if (OWN[path]) return [{ labelKey: `frame.crumb.${OWN[path]}`, path: null }];
  const delivery = /^\/delivery\/([^/]+)$/.exec(path);
  if (delivery && delivery[1] !== "overview") {
    return [
      { labelKey: "frame.crumb.deliveries", path: "/deliveries" },
      { labelKey: "frame.crumb.details", path: null },
    ];
  }
  const trail = breadcrumbs(path);
  return trail.map((crumb, index) => {
    const last = index === trail.length - 1;
    const labelKey = LEAF_KEYS[crumb.labelKey] ? `frame.crumb.${LEAF_KEYS[crumb.labelKey]}` : menuKey(crumb.labelKey);
    return { labelKey, path: last ? null : crumb.path };
  });
}
