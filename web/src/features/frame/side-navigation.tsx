// The side navigation on the start side of every signed-in screen, and in
// the narrow screens' sheet: the till's menu or the back office's
// (admin-menu.tsx), by the current path, filtered by the person's
// permissions and the business's modules, with pins, badges, the search
// button that opens the palette, End Shift for a person who may close
// shifts, and the person. Collapsed in the back
// office with the hover setting "expand", it floats open over the page
// (floating-sidebar.ts).
import { Link, useLocation } from "@tanstack/react-router";
import { Lock, Search } from "lucide-react";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { useModuleCheck } from "../../platform/access/modules";
import { hasPermission, type PermissionHolder } from "../../domain/account/permissions";
import { ProductMark } from "../../platform/brand/product-mark";
import { navigationCatalogue } from "../../platform/navigation/catalogue";
import { tillLabelKey } from "./palette/palette-entries";
import { shortcutLabel } from "../../platform/shell/platform";
import { useTheme } from "../../platform/theme/theme-store";
import { useFloatingSidebar } from "./floating-sidebar";
import { NavIcon } from "./nav-icons";
import { AdminMenu } from "./admin-menu";
import {
  badgeText,
  currentEntryPath,
  openOrdersBadge,
  sidebarMode,
  tillMenu,
  workspaceOf,
  type Badge,
  type TillMenuEntry,
} from "./nav-model";
import { PersonMenu } from "./person-menu";
import { foldSections, useSidebar, type SidebarMode } from "./sidebar-store";

export interface SideNavigationProps {
  openOrdersCount?: number;
  onCommandPaletteOpen(): void;
  user: (PermissionHolder & { name?: string | null; role?: string | null; roleName?: string | null }) | null;
  onLock(): void;
  onLogout(): void;
  /** Offered only to a person who may close shifts: for anyone else the close would never open. */
  onEndShift?: () => void;
  onOpenShift?: () => void;
  hasOpenShift: boolean;
  needsShift?: boolean;
  badges?: Record<string, Badge>;
  web: boolean;
  businessType?: string | null;
  /** Drawn in the narrow screens' sheet: always expanded, without the search button. */
  sheet?: boolean;
}

/** The menu in force: follows the path, else stays with the last one shown. */
export function useSidebarMode(path: string): SidebarMode {
  const preferred = useSidebar((state) => state.preferredMode);
  const [last, setLast] = useState<SidebarMode>(() => sidebarMode(path, preferred));
  const mode = sidebarMode(path, last);
  useEffect(() => {
    if (mode !== last) setLast(mode);
  }, [mode, last]);
  return mode;
}

function useFocusedWorkspace(path: string): void {
  const focused = useSidebar((state) => state.focusedWorkspace);
  const workspace = workspaceOf(path);
  useEffect(() => {
    if (workspace && workspace !== focused) useSidebar.getState().setFocusedWorkspace(workspace);
  }, [workspace, focused]);
}

const WORKSPACE_KEYS = navigationCatalogue.map((group) => group.key);
// The floating sidebar opens with every group folded.
const foldAll = () => foldSections(WORKSPACE_KEYS);

function BadgeMark({ badge, compact }: { badge: Badge; compact: boolean }) {
  return (
    <span className={`frame-badge is-${badge.colour}${badge.pulse ? " is-pulsing" : ""}${compact ? " is-corner" : ""}`}>
      {badgeText(badge.count)}
    </span>
  );
}

export function SideNavigation(props: SideNavigationProps) {
  const { t } = useTranslation("pos");
  const path = useLocation({ select: (location) => location.pathname });
  const sheet = props.sheet ?? false;
  const docked = useSidebar((state) => state.collapsed) && !sheet;
  const mode = useSidebarMode(path);
  const hover = useTheme((state) => state.sidebarHover);
  const floatable = docked && mode === "admin" && hover === "expand";
  const floating = useFloatingSidebar(floatable, foldAll);
  const collapsed = docked && !floating.open;
  useFocusedWorkspace(path);
  const closeSheet = () => useSidebar.getState().setMobileOpen(false);
  const closeSheets = () => {
    closeSheet();
    floating.closeForChoice();
  };
  const nav = (
    <nav
      className={`frame-sidebar${collapsed ? " is-collapsed" : ""}${floating.open ? " is-floating" : ""}`}
      aria-label={t("frame.sidebar.label")}
      // Every page chosen from the sidebar closes the sheet it may sit in (the floating sidebar closes on its own).
      onClickCapture={(event) => (event.target as Element).closest("a[href]") && closeSheet()}
    >
      <div className="frame-sidebar-head" data-drag-region="">
        {collapsed ? null : <ProductMark />}
        {sheet ? null : (
          <button
            type="button"
            className="frame-search-button"
            title={`${t("frame.sidebar.search")} (${shortcutLabel("Ctrl+K")})`}
            aria-label={t("frame.sidebar.search")}
            onClick={() => (closeSheets(), props.onCommandPaletteOpen())}
          >
            <Search size={16} aria-hidden="true" />
            {collapsed ? null : <span>{t("frame.sidebar.search")}</span>}
          </button>
        )}
      </div>
      <div className="frame-sidebar-body">
        {mode === "pos" ? (
          <TillMenuList {...props} path={path} compact={collapsed} />
        ) : (
          <AdminMenu user={props.user} businessType={props.businessType} path={path} compact={collapsed} sheet={sheet} />
        )}
      </div>
      <div className="frame-sidebar-foot">
        {props.hasOpenShift && props.onEndShift && hasPermission(props.user, "pos.shift.close") ? (
          <button type="button" className="frame-end-shift" onClick={props.onEndShift}>
            {collapsed ? "×" : t("frame.sidebar.endShift")}
          </button>
        ) : null}
        <PersonMenu
          user={props.user}
          mode={mode}
          web={props.web}
          compact={collapsed}
          onLock={props.onLock}
          onLogout={props.onLogout}
          onNavigate={closeSheets}
        />
        {collapsed ? null : (
          <p className="frame-powered">
            {t("frame.sidebar.poweredBy")} <strong>Tivra</strong>
          </p>
        )}
      </div>
    </nav>
  );
  if (!floatable) return nav;
  return (
    <div ref={floating.slot} className="frame-float-slot" {...floating.handlers}>
      {nav}
    </div>
  );
}

type MenuProps = SideNavigationProps & { path: string; compact: boolean };

function TillMenuList(props: MenuProps) {
  const { t } = useTranslation("pos");
  const moduleOn = useModuleCheck();
  const menu = tillMenu({
    user: props.user,
    moduleOn,
    web: props.web,
    hasOpenShift: props.hasOpenShift,
    needsShift: props.needsShift ?? true,
    canOpenShift: props.onOpenShift !== undefined,
  });
  const current = currentEntryPath(props.path);
  const badgeOf = (entry: TillMenuEntry): Badge | null => {
    if (entry.path === "/open-orders")
      return openOrdersBadge(props.openOrdersCount ?? 0, props.hasOpenShift) ?? props.badges?.[entry.path] ?? null;
    return props.badges?.[entry.path] ?? null;
  };
  const row = (entry: TillMenuEntry) => {
    const label = t(tillLabelKey(entry.path));
    const badge = badgeOf(entry);
    const inner = (
      <>
        <span className="frame-nav-icon">
          <NavIcon name={entry.path.slice(1)} />
          {badge && props.compact ? <BadgeMark badge={badge} compact /> : null}
        </span>
        {props.compact ? null : <span className="frame-nav-label">{label}</span>}
        {entry.locked ? <Lock size={12} aria-hidden="true" className="frame-nav-lock" /> : null}
        {badge && !props.compact && !entry.locked ? <BadgeMark badge={badge} compact={false} /> : null}
      </>
    );
    if (entry.locked) {
      return (
        <li key={entry.path}>
          <span className="frame-nav-link is-locked" aria-disabled="true" title={t("frame.sidebar.needsShift")}>
            {inner}
          </span>
        </li>
      );
    }
    return (
      <li key={entry.path}>
        <Link
          to={entry.path}
          className="frame-nav-link"
          aria-current={current === entry.path ? "page" : undefined}
          title={props.compact ? label : undefined}
        >
          {inner}
        </Link>
      </li>
    );
  };
  return (
    <>
      {menu.prominent === "openShift" ? (
        <button type="button" className="frame-prominent" onClick={props.onOpenShift}>
          {props.compact ? "+" : t("frame.sidebar.openShift")}
        </button>
      ) : menu.prominent === "sale" ? (
        <Link to="/sale" className="frame-prominent" aria-current={current === "/sale" ? "page" : undefined}>
          <NavIcon name="sale" />
          {props.compact ? null : <span>{t(tillLabelKey("/sale"))}</span>}
        </Link>
      ) : null}
      <ul className="frame-nav-list">{menu.first.map(row)}</ul>
      {menu.rest.length > 0 ? <hr className="frame-nav-divider" /> : null}
      <ul className="frame-nav-list">{menu.rest.map(row)}</ul>
    </>
  );
}
