// What the person sees when a change they asked for fails, unless the
// screen answers the failure itself.
import { i18n } from "../i18n";
import { moduleName, permissionDenied } from "../access/refusal";
import { toast } from "../notify/toast-store";
import { toServerCallError } from "../../domain/lib/call-error";

// The selling screens answer these with their own approval dialogs.
export const SILENT_DOMAIN_CODES = new Set([
  "SUPERVISOR_APPROVAL_REQUIRED",
  "DISCOUNT_OVER_LIMIT",
  "DISCOUNT_NEEDS_APPROVAL",
  "SHIFT_NOT_YOURS",
  "EMPLOYEE_OWN_SALE",
  "UNSENT_SALES_ELSEWHERE",
  "SUPERVISOR_OVERRIDE_REJECTED",
]);

export const NEEDS_CONNECTION_KEY = "needs-connection";

function moduleText(id: string): string {
  const name = moduleName(id);
  return name ? i18n.t("permissions.panel.module", { ns: "admin", name }) : i18n.t("permissions.panel.moduleUnnamed", { ns: "admin" });
}

export function reportMutationError(error: unknown, meta: { ownsErrors?: boolean; background?: boolean } = {}): void {
  const failure = toServerCallError(error);
  const code = failure.data?.code;
  // The query cache renews a refused session (query-client.ts); nothing to show.
  if (code === "UNAUTHORIZED") return;
  const noConnection = failure.neverSent || failure.transport;
  if (meta.ownsErrors || SILENT_DOMAIN_CODES.has(failure.data?.domainCode ?? "") || (meta.background && noConnection)) return;
  const failed = i18n.t("server.operationFailed", { ns: "admin" });
  if (failure.neverSent) {
    toast.warning(
      i18n.t("server.needsConnection.title", { ns: "admin" }),
      i18n.t("server.needsConnection.body", { ns: "admin" }),
      NEEDS_CONNECTION_KEY,
    );
    return;
  }
  const message = failure.message;
  const module = /^Module '([^']+)' is not enabled$/.exec(message);
  if (module) {
    toast.error(failed, moduleText(module[1]!));
    return;
  }
  if (code === "FORBIDDEN" || message.includes("Permission")) {
    const named = /^Permission '([^']+)' required$/.exec(message);
    if (named || /^One of '.*' required$/.test(message)) {
      permissionDenied(named?.[1]);
      return;
    }
  }
  toast.error(failed, message);
}
