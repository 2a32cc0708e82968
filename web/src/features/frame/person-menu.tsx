// The person block at the foot of the side navigation: avatar, name and role,
// and the menu that opens upwards (settings, self-service, switching between
// till and back office, lock and sign-out).
import { useNavigate } from "@tanstack/react-router";
import { useTranslation } from "react-i18next";
import { hasPermission, type PermissionHolder } from "../../domain/account/permissions";
import { roleLabel } from "../../platform/access/role-label";
import { adminStartPath, avatarLetters } from "./nav-model";
import { Popover } from "../../platform/lib/popover";
import { useSidebar, type SidebarMode } from "./sidebar-store";

export interface PersonMenuProps {
  user: (PermissionHolder & { name?: string | null; roleName?: string | null; role?: string | null }) | null;
  mode: SidebarMode;
  web: boolean;
  compact: boolean;
  onLock(): void;
  onLogout(): void;
  onNavigate?(): void;
}

export function PersonMenu({ user, mode, web, compact, onLock, onLogout, onNavigate }: PersonMenuProps) {
  const { t } = useTranslation("pos");
  const navigate = useNavigate();
  const setPreferredMode = useSidebar((state) => state.setPreferredMode);
  const name = user?.name || t("frame.person.user");
  const go = (to: string, close: () => void) => {
    close();
    onNavigate?.();
    void navigate({ to });
  };
  const switchTo = (next: SidebarMode, close: () => void) => {
    setPreferredMode(next);
    go(next === "admin" ? adminStartPath(user) : "/sale", close);
  };
  return (
    <Popover
      label={t("frame.person.menu")}
      placement="above"
      align="start"
      trigger={({ open, toggle, panelId }) => (
        <button type="button" className="frame-person" aria-haspopup="menu" aria-expanded={open} aria-controls={panelId} onClick={toggle}>
          <span className="frame-avatar" aria-hidden="true">
            {avatarLetters(user?.name)}
          </span>
          {compact ? null : (
            <span className="frame-person-text">
              <span className="frame-person-name">{name}</span>
              <span className="frame-person-role">{user ? roleLabel(user, t) : ""}</span>
            </span>
          )}
        </button>
      )}
    >
      {(close) => (
        <div role="menu" className="frame-menu">
          <button type="button" role="menuitem" onClick={() => go("/settings", close)}>
            {t("frame.person.settings")}
          </button>
          {hasPermission(user, "hr.self.view") ? (
            <button type="button" role="menuitem" onClick={() => go("/my", close)}>
              {t("frame.person.myHr")}
            </button>
          ) : null}
          {web ? null : mode === "pos" ? (
            <button type="button" role="menuitem" onClick={() => switchTo("admin", close)}>
              {t("frame.person.toAdmin")}
            </button>
          ) : (
            <button type="button" role="menuitem" onClick={() => switchTo("pos", close)}>
              {t("frame.person.toPos")}
            </button>
          )}
          <hr className="frame-menu-separator" />
          <button type="button" role="menuitem" onClick={() => (close(), onLock())}>
            {t("frame.person.lock")}
          </button>
          <button type="button" role="menuitem" className="is-danger" onClick={() => (close(), onLogout())}>
            {t("frame.person.logout")}
          </button>
        </div>
      )}
    </Popover>
  );
}
