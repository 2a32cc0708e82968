// How a refusal reads to the person: the permission toast for actions and
// the panel that a page shows instead of its content.
import { useTranslation } from "react-i18next";
import { i18n } from "../i18n";
import { addToast } from "../notify/toast-store";
import { registeredModuleName } from "./module-names";
import { hasPermission, type PermissionHolder, type RefusalSubject } from "../../domain/account/permissions";

/** A key's display name, when the dictionary knows it. */
export function permissionName(key: string): string | undefined {
  const path = `permissions.names.${key}`;
  return i18n.exists(path, { ns: "admin" }) ? i18n.t(path, { ns: "admin" }) : undefined;
}

export function permissionDenied(key?: string): string {
  const name = key ? permissionName(key) : undefined;
  return addToast({
    type: "error",
    title: i18n.t("permissions.denied.title", { ns: "admin" }),
    description: name ? i18n.t("permissions.denied.named", { ns: "admin", name }) : i18n.t("permissions.denied.unnamed", { ns: "admin" }),
    permission: key ?? "",
  });
}

/** A module's name in the page's language, else as registered. */
export function moduleName(id: string): string | undefined {
  const path = `moduleNames.${id}`;
  if (i18n.exists(path, { ns: "pos" })) return i18n.t(path, { ns: "pos" });
  return registeredModuleName(id);
}

export function MissingPermissionPanel({ subject, user }: { subject: RefusalSubject | null; user: PermissionHolder | null }) {
  const { t } = useTranslation("admin");
  if (subject?.kind === "module") {
    const name = moduleName(subject.id);
    return (
      <div className="missing-permission missing-module" data-module={subject.id} role="note">
        <p>
          {name ? t("permissions.panel.module", { name }) : t("permissions.panel.moduleUnnamed")} {t("permissions.panel.modulePointer")}
        </p>
        {hasPermission(user, "admin.modules.view") ? <a href="/settings/modules">{t("permissions.panel.openModules")}</a> : null}
      </div>
    );
  }
  const name = subject ? permissionName(subject.key) : undefined;
  return (
    <div className="missing-permission" data-permission={subject?.key ?? ""} role="note">
      <p>{name ? t("permissions.panel.named", { name }) : t("permissions.panel.unnamed")}</p>
    </div>
  );
}
