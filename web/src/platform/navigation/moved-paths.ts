// The old paths that moved, and where each goes now: checked before any
// signed-in page loads, so kept apart from the area guards, which load only
// once a page of an area is opened.
export interface Redirect {
  to: string;
  search?: Record<string, unknown>;
  replace?: boolean;
}

export const MOVED: Record<string, string> = {
  "/profile": "/settings/account",
  "/account": "/settings/account",
  "/roles": "/settings/roles",
  "/modules": "/settings/modules",
  "/exchange-rates": "/settings/rates",
  "/restaurant/order-types": "/settings/order-types",
  "/operations": "/store",
  "/restaurant/delivery-config": "/delivery",
  "/settings/overview": "/settings",
};

export function movedPath(path: string, search: Record<string, unknown> = {}): Redirect | null {
  if (path === "/users") return { to: search.tab === "roles" ? "/settings/roles" : "/settings/users" };
  if (path === "/loyalty") return { to: "/customers/loyalty", search };
  if (path === "/production/uom") return { to: "/inventory/uom", replace: true };
  const to = MOVED[path];
  return to ? { to } : null;
}
