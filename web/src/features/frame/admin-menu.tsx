// The side navigation's back-office menu. With the standard hover setting:
// the rail of workspaces, whose icons open flyouts (a group's lists its
// overview and items), and beside it the panel of the current workspace, or
// on a page of none the pinned and recently viewed pages. With the setting
// "expand", and always in the narrow screens' sheet: one list of folding
// groups, one unfolded at a time (except in the sheet). Every page's name
// there carries the pin button and the pin menu.
import { Link } from "@tanstack/react-router";
import { ChevronDown, ChevronRight } from "lucide-react";
import { useRef, type KeyboardEvent, type MouseEvent, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useModuleCheck } from "../../platform/access/modules";
import type { PermissionHolder } from "../../domain/account/permissions";
import { localeFormat } from "../../platform/format/locale-format";
import { deliveryWorkspace, type NavGroup } from "../../platform/navigation/catalogue";
import { useTheme } from "../../platform/theme/theme-store";
import { useHoverIntent } from "./hover-intent";
import { NavIcon } from "./nav-icons";
import { adminRail, currentEntryPath, workspaceOf, type AdminRail } from "./nav-model";
import { PinMenuItem } from "./pin-menu";
import { PinPageButton } from "./pin-page-button";
import { tabTitle, tabTitleKeys } from "./document-tabs";
import { useRecentlyViewed, type RecentlyViewed } from "./recently-viewed";
import { unfoldOnly, useSidebar } from "./sidebar-store";

export const FLYOUT_OPEN_MS = 120;
export const FLYOUT_CLOSE_MS = 200;

export interface AdminMenuProps {
  user: PermissionHolder | null;
  businessType?: string | null;
  path: string;
  compact: boolean;
  /** Drawn in the narrow screens' sheet: the list form, without Home. */
  sheet?: boolean;
}

interface MenuLink {
  path: string;
  labelKey: string;
}

export function AdminMenu({ user, businessType, path, compact, sheet = false }: AdminMenuProps) {
  const pinnedPaths = useSidebar((state) => state.pinnedPaths);
  const hover = useTheme((state) => state.sidebarHover);
  const moduleOn = useModuleCheck();
  const rail = adminRail({ user, moduleOn, pinnedPaths, businessType });
  const current = currentEntryPath(path);
  if (sheet || (hover === "expand" && !compact)) return <AdminList rail={rail} current={current} home={!sheet} />;
  const workspace = workspaceOf(path);
  const open = rail.groups.find((entry) => entry.group.key === workspace);
  return (
    <div className="frame-admin">
      <Rail rail={rail} path={path} current={current} workspace={workspace} flyouts={hover !== "expand"} />
      {compact ? null : (
        <AdminPanel>
          {open ? <WorkspacePanel group={open.group} items={open.items} current={current} /> : <HomePanel pins={rail.pins} />}
        </AdminPanel>
      )}
    </div>
  );
}

function AdminPanel({ children }: { children: ReactNode }) {
  const { t } = useTranslation("pos");
  return (
    <div className="frame-panel" role="region" aria-label={t("frame.sidebar.adminItems")}>
      {children}
    </div>
  );
}

// ---- the rail and its flyouts ----

interface RailProps {
  rail: AdminRail;
  path: string;
  current: string | null;
  workspace: string | null;
  flyouts: boolean;
}

function Rail({ rail, path, current, workspace, flyouts }: RailProps) {
  const { t } = useTranslation("pos");
  const divider = (key: string) => (
    <li key={key} aria-hidden="true">
      <hr className="frame-nav-divider" />
    </li>
  );
  return (
    <ul className="frame-rail" aria-label={t("frame.sidebar.adminSections")}>
      <RailItem to="/home" icon="home" label={t("navItem.home")} marked={path === "/home"} flyouts={flyouts} />
      {divider("groups")}
      {rail.groups.map(({ group, items }) => (
        <RailItem
          key={group.key}
          groupKey={group.key}
          to={group.overviewPath}
          icon={group.icon}
          label={t(group.labelKey)}
          marked={group.key === workspace}
          flyouts={flyouts}
          links={[{ path: group.overviewPath, labelKey: "frame.sidebar.overview" }, ...items]}
          current={current}
        />
      ))}
      {rail.delivery ? divider("delivery") : null}
      {rail.delivery ? (
        <RailItem
          to={deliveryWorkspace.path}
          icon="delivery"
          label={t(deliveryWorkspace.labelKey)}
          marked={workspace === deliveryWorkspace.key}
          flyouts={flyouts}
        />
      ) : null}
      {rail.pins.length > 0 ? divider("pins") : null}
      {rail.pins.map((pin) => (
        <RailItem key={pin.path} to={pin.path} icon={pin.icon} label={t(pin.labelKey)} marked={current === pin.path} flyouts={flyouts} />
      ))}
    </ul>
  );
}

interface RailItemProps {
  to: string;
  icon: string;
  label: string;
  marked: boolean;
  flyouts: boolean;
  /** A group's flyout: its overview and items. Without them the flyout is the label. */
  links?: MenuLink[];
  current?: string | null;
  groupKey?: string;
}

const rightToLeft = (element: Element) => element.closest("[dir]")?.getAttribute("dir") === "rtl";

/** Puts a flyout beside its trigger; fixed, so that the scrolling sidebar does not clip it. */
function placeBeside(flyout: HTMLElement, trigger: HTMLElement): void {
  const box = trigger.getBoundingClientRect();
  const rtl = rightToLeft(trigger);
  const top = Math.max(8, Math.min(box.top, window.innerHeight - flyout.offsetHeight - 8));
  flyout.style.top = `${top}px`;
  if (rtl) flyout.style.right = `${window.innerWidth - box.left + 4}px`;
  else flyout.style.left = `${box.right + 4}px`;
}

function RailItem({ to, icon, label, marked, flyouts, links, current = null, groupKey }: RailItemProps) {
  const intent = useHoverIntent(FLYOUT_OPEN_MS, FLYOUT_CLOSE_MS);
  const item = useRef<HTMLLIElement>(null);
  const trigger = useRef<HTMLAnchorElement>(null);
  const focusFirst = useRef(false);
  const firstLink = (flyout: HTMLElement | null) => flyout?.querySelector<HTMLElement>("a");
  const showFlyout = (flyout: HTMLElement | null) => {
    if (!flyout || !trigger.current) return;
    placeBeside(flyout, trigger.current);
    if (focusFirst.current) firstLink(flyout)?.focus();
    focusFirst.current = false;
  };
  const onKeyDown = (event: KeyboardEvent<HTMLLIElement>) => {
    if (event.key === "Escape" && intent.open) {
      event.stopPropagation();
      intent.set(false);
      // Still open for this handler: the focus coming back to the icon does not open it again.
      trigger.current?.focus();
      return;
    }
    if (event.target !== trigger.current || !links) return;
    const inward = rightToLeft(event.currentTarget) ? "ArrowLeft" : "ArrowRight";
    if (event.key !== inward && event.key !== "ArrowDown") return;
    event.preventDefault();
    const open = item.current?.querySelector<HTMLElement>(".frame-flyout") ?? null;
    if (open) firstLink(open)?.focus();
    else {
      focusFirst.current = true;
      intent.set(true);
    }
  };
  const handlers = flyouts
    ? {
        onPointerEnter: intent.arrive,
        onPointerLeave: intent.leave,
        onFocus: intent.arrive,
        onBlur: (event: { relatedTarget: EventTarget | null }) => {
          if (!item.current?.contains(event.relatedTarget as Node | null)) intent.leave();
        },
        onKeyDown,
      }
    : {};
  return (
    <li ref={item} className="frame-rail-item" {...handlers}>
      <Link
        ref={trigger}
        to={to}
        className="frame-rail-link"
        data-nav-path={to}
        data-nav-group={groupKey}
        title={flyouts ? undefined : label}
        aria-label={label}
        aria-haspopup={flyouts && links ? "true" : undefined}
        aria-expanded={flyouts && links ? intent.open : undefined}
        aria-current={marked ? "page" : undefined}
        onClick={() => intent.set(false)}
      >
        <NavIcon name={icon} />
      </Link>
      {flyouts && intent.open ? (
        links ? (
          <div
            ref={showFlyout}
            className="frame-flyout is-group"
            role="group"
            aria-label={label}
            // A page chosen in it closes it, though the pointer is still over where it was.
            onClick={(event) => (event.target as Element).closest("a[href]") && intent.set(false)}
          >
            <p className="frame-flyout-title">{label}</p>
            <ul className="frame-nav-list">
              {links.map((link) => (
                <PanelLink key={link.path} link={link} current={current} pin={link.labelKey !== "frame.sidebar.overview"} />
              ))}
            </ul>
          </div>
        ) : (
          <span ref={showFlyout} className="frame-flyout is-label" aria-hidden="true">
            {label}
          </span>
        )
      ) : null}
    </li>
  );
}

// ---- the panel beside the rail ----

function PanelLink({ link, current, pin = true }: { link: MenuLink; current: string | null; pin?: boolean }) {
  const { t } = useTranslation("pos");
  const name = t(link.labelKey);
  const shown = (
    <Link to={link.path} className="frame-nav-link" data-nav-path={link.path} aria-current={current === link.path ? "page" : undefined}>
      <span className="frame-nav-label">{name}</span>
    </Link>
  );
  if (!pin) return <li className="frame-panel-item">{shown}</li>;
  return (
    <PinMenuItem path={link.path} name={name} className="frame-panel-item">
      {shown}
      <PinPageButton path={link.path} />
    </PinMenuItem>
  );
}

function WorkspacePanel({ group, items, current }: { group: NavGroup; items: MenuLink[]; current: string | null }) {
  const { t } = useTranslation("pos");
  return (
    <>
      <h2 className="frame-panel-title">
        <NavIcon name={group.icon} size={16} />
        {t(group.labelKey)}
      </h2>
      <ul className="frame-nav-list">
        <PanelLink link={{ path: group.overviewPath, labelKey: "frame.sidebar.overview" }} current={current} pin={false} />
        {items.map((item) => (
          <PanelLink key={item.path} link={item} current={current} />
        ))}
      </ul>
    </>
  );
}

function HomePanel({ pins }: { pins: MenuLink[] }) {
  const { t } = useTranslation("pos");
  const recent = useRecentlyViewed((state) => state.entries);
  const format = localeFormat();
  // A known page is named in the language of now; the stored title names the others.
  const shownTitle = (entry: RecentlyViewed) => (tabTitleKeys(entry.path).length ? tabTitle(entry.path, t) : entry.title);
  return (
    <>
      <h2 className="frame-panel-title">{t("frame.sidebar.pinned")}</h2>
      {pins.length === 0 ? (
        <p className="frame-panel-empty">{t("frame.sidebar.nothingYet")}</p>
      ) : (
        <ul className="frame-nav-list">
          {pins.map((pin) => (
            <PanelLink key={pin.path} link={pin} current={null} />
          ))}
        </ul>
      )}
      <h2 className="frame-panel-title">{t("frame.sidebar.recentlyViewed")}</h2>
      {recent.length === 0 ? (
        <p className="frame-panel-empty">{t("frame.sidebar.nothingYet")}</p>
      ) : (
        <ul className="frame-nav-list">
          {recent.map((entry) => (
            <li key={entry.path}>
              <Link to={entry.path} className="frame-nav-link frame-recent">
                <span className="frame-nav-label">{shownTitle(entry)}</span>
                <span className="frame-recent-age">{format.formatRelativeTime(entry.at, t("frame.time.justNow"))}</span>
              </Link>
            </li>
          ))}
        </ul>
      )}
    </>
  );
}

// ---- the list form ----

function AdminList({ rail, current, home }: { rail: AdminRail; current: string | null; home: boolean }) {
  const { t } = useTranslation("pos");
  // The sheet folds each group by its own button; elsewhere one group is unfolded at a time.
  const groupKeys = home ? rail.groups.map(({ group }) => group.key) : null;
  return (
    <div className="frame-admin-list">
      {home ? (
        <ul className="frame-nav-list">
          <li>
            <Link to="/home" className="frame-nav-link" data-nav-path="/home" aria-current={current === "/home" ? "page" : undefined}>
              <NavIcon name="home" />
              <span className="frame-nav-label">{t("navItem.home")}</span>
            </Link>
          </li>
        </ul>
      ) : null}
      {rail.pins.length > 0 ? (
        <>
          <h2 className="frame-panel-title">{t("frame.sidebar.pinned")}</h2>
          <ul className="frame-nav-list">
            {rail.pins.map((pin) => (
              <PanelLink key={pin.path} link={pin} current={current} />
            ))}
          </ul>
        </>
      ) : null}
      <ul className="frame-nav-list">
        {rail.groups.map(({ group, items }) => (
          <ListGroup key={group.key} group={group} items={items} current={current} groupKeys={groupKeys} />
        ))}
        {rail.delivery ? (
          <li>
            <Link
              to={deliveryWorkspace.path}
              className="frame-nav-link"
              data-nav-path={deliveryWorkspace.path}
              aria-current={current === deliveryWorkspace.path ? "page" : undefined}
            >
              <NavIcon name="delivery" />
              <span className="frame-nav-label">{t(deliveryWorkspace.labelKey)}</span>
            </Link>
          </li>
        ) : null}
      </ul>
    </div>
  );
}

interface ListGroupProps {
  group: NavGroup;
  items: MenuLink[];
  current: string | null;
  /** The list's groups when only one may be unfolded; null where each folds on its own. */
  groupKeys: readonly string[] | null;
}

const withModifier = (event: MouseEvent) => event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey || event.altKey;

function ListGroup({ group, items, current, groupKeys }: ListGroupProps) {
  const { t } = useTranslation("pos");
  const unfolded = useSidebar((state) => state.expandedSections[group.key] !== false);
  const name = t(group.labelKey);
  const holdsCurrent = current !== null && items.some((item) => item.path === current);
  const Chevron = unfolded ? ChevronDown : ChevronRight;
  const fold = () => {
    if (groupKeys && !unfolded) unfoldOnly(group.key, groupKeys);
    else useSidebar.getState().toggleSection(group.key);
  };
  // A folded group's header unfolds it; the unfolded group's header leads to its overview.
  const onHeaderClick = (event: MouseEvent) => {
    if (!groupKeys || unfolded || withModifier(event)) return;
    event.preventDefault();
    // Not a choice of a page: the floating sidebar around it stays open.
    event.stopPropagation();
    unfoldOnly(group.key, groupKeys);
  };
  const onHeaderKey = (event: KeyboardEvent<HTMLAnchorElement>) => {
    if (event.key !== " ") return;
    event.preventDefault();
    event.currentTarget.click();
  };
  return (
    <li className="frame-list-group">
      <div className="frame-list-head">
        <Link
          to={group.overviewPath}
          className="frame-nav-link"
          data-nav-path={group.overviewPath}
          data-nav-group={group.key}
          aria-current={current === group.overviewPath ? "page" : undefined}
          onClick={onHeaderClick}
          onKeyDown={onHeaderKey}
        >
          {holdsCurrent && !unfolded ? (
            <span className="frame-current-mark" role="img" aria-label={t("frame.sidebar.currentInside")} />
          ) : null}
          <NavIcon name={group.icon} />
          <span className="frame-nav-label">{name}</span>
        </Link>
        <button
          type="button"
          className="frame-fold"
          aria-expanded={unfolded}
          aria-label={t(unfolded ? "frame.sidebar.collapseGroup" : "frame.sidebar.expandGroup", { group: name })}
          onClick={fold}
        >
          <Chevron size={14} aria-hidden="true" className="frame-fold-icon" />
        </button>
      </div>
      {unfolded ? (
        <ul className="frame-nav-list frame-list-items">
          {items.map((item) => (
            <PanelLink key={item.path} link={item} current={current} />
          ))}
        </ul>
      ) : null}
    </li>
  );
}
