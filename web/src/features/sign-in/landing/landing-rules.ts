// Where a person lands at "/" once signed in, and which register a till
// takes when it can take one without asking.
import type { Register } from "../../../../../contract/server";
import { hasPermission, type PermissionHolder } from "../../../domain/account/permissions";
import { backOfficeGuard } from "../../../platform/navigation/guards";
import { safeRedirectTarget } from "../../../platform/navigation/redirect-target";

export interface LandingPerson extends PermissionHolder {
  role: string;
  vertical: string | null;
}

export interface LandingInput {
  sessionType: "terminal" | "web" | null;
  user: LandingPerson | null;
  registerId: string | null;
  redirect: unknown;
  preferredMode: "pos" | "admin";
}

export type Landing = { kind: "wait" } | { kind: "chooseRegister" } | { kind: "go"; to: string };

const DASHBOARD_KEY = "admin.dashboard.view";

export function landingTarget({ sessionType, user, registerId, redirect, preferredMode }: LandingInput): Landing {
  if (!user) return { kind: "wait" };
  if (sessionType === "web") return { kind: "go", to: backOfficeGuard({ user, web: true })?.to ?? "/home" };
  if (!registerId) return { kind: "chooseRegister" };
  if (user.role === "driver") return { kind: "go", to: "/deliveries" };
  const back = safeRedirectTarget(redirect);
  if (back) return { kind: "go", to: back };
  const dashboard = hasPermission(user, DASHBOARD_KEY);
  if (dashboard && user.vertical === "petroleum-b2b") return { kind: "go", to: "/home" };
  return { kind: "go", to: preferredMode === "admin" && dashboard ? "/home" : "/sale" };
}

export type RegisterChoice =
  | { kind: "take"; registerId: string }
  | { kind: "boundUnusable"; status: "inactive" | "maintenance"; name: string }
  | { kind: "boundMissing" }
  | { kind: "noneActive" }
  | { kind: "ask"; registers: Register[] };

/** The register of a till bound to one, else the one active register, else a question. */
export function chooseRegister(registers: readonly Register[], boundRegisterId: string | null): RegisterChoice {
  if (boundRegisterId) {
    const bound = registers.find((register) => register.id === boundRegisterId);
    if (!bound) return { kind: "boundMissing" };
    if (bound.status === "active") return { kind: "take", registerId: bound.id };
    return { kind: "boundUnusable", status: bound.status === "maintenance" ? "maintenance" : "inactive", name: bound.name };
  }
  const active = registers.filter((register) => register.status === "active");
  if (active.length === 1) return { kind: "take", registerId: active[0]!.id };
  if (active.length === 0) return { kind: "noneActive" };
  return { kind: "ask", registers: active };
}
