// The row of section tabs between the top bar and a back-office page: the
// menu of the item's clusters at its start when it has several, then the
// tabs with their badges, the active one marked and scrolled into view. The
// arrow keys move between tabs (mirrored right to left), Home and End go to
// the ends.
import { Link } from "@tanstack/react-router";
import { ChevronDown } from "lucide-react";
import { useEffect, useRef, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { Popover } from "../../platform/lib/popover";
import { TabBadge } from "../../platform/kit/hubs/tab-badge";
import { pathIsWithin } from "../../platform/navigation/till-navigation";
import { NavIcon } from "./nav-icons";
import { TAB_BADGE_COLOURS } from "./section-tab-badges";
import { tabFocusTarget, type SectionBar } from "./section-tabs-rules";
import type { ClusterSection } from "./top-bar/crumbs";

export interface SectionTabsProps {
  bar: SectionBar;
  path: string;
  badges: Record<string, number | null>;
}

function ClusterMenu({ clusters, path }: { clusters: ClusterSection[]; path: string }) {
  const { t } = useTranslation("pos");
  return (
    <Popover
      label={t("backOffice.tabs.clusters")}
      align="start"
      trigger={({ open, toggle, panelId }) => (
        <button
          type="button"
          className="section-tabs-clusters"
          aria-haspopup="menu"
          aria-expanded={open}
          aria-controls={panelId}
          onClick={toggle}
        >
          {t("backOffice.tabs.clusters")}
          <ChevronDown size={14} aria-hidden="true" />
        </button>
      )}
    >
      {(close) => (
        <div role="menu" className="frame-menu top-bar-cluster-menu">
          {clusters.map((cluster, index) => (
            <div key={cluster.key} role="group" aria-label={t(cluster.labelKey)}>
              {index > 0 ? <hr className="frame-menu-separator" /> : null}
              <p className="top-bar-cluster-heading" aria-hidden="true">
                {t(cluster.labelKey)}
              </p>
              {cluster.tabs.map((tab) => (
                <Link
                  key={tab.path}
                  to={tab.path}
                  role="menuitem"
                  aria-current={pathIsWithin(path, tab.path) ? "page" : undefined}
                  onClick={close}
                >
                  <NavIcon name={tab.icon} size={16} />
                  {t(tab.labelKey)}
                </Link>
              ))}
            </div>
          ))}
        </div>
      )}
    </Popover>
  );
}

export function SectionTabs({ bar, path, badges }: SectionTabsProps) {
  const { t } = useTranslation("pos");
  const list = useRef<HTMLDivElement>(null);
  const activeIndex = bar.tabs.findIndex((tab) => tab.path === bar.activePath);
  useEffect(() => {
    list.current?.querySelector<HTMLElement>('[aria-selected="true"]')?.scrollIntoView?.({ block: "nearest", inline: "nearest" });
  }, [bar.activePath]);
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const tabs = Array.from(list.current?.querySelectorAll<HTMLElement>('[role="tab"]') ?? []);
    const index = tabs.indexOf(document.activeElement as HTMLElement);
    if (index < 0) return;
    const rtl = getComputedStyle(list.current!).direction === "rtl";
    const target = tabFocusTarget(event.key, index, tabs.length, rtl);
    if (target === null) return;
    event.preventDefault();
    tabs[target]!.focus();
  };
  return (
    <nav className="section-tabs">
      {bar.clusters.length > 0 ? <ClusterMenu clusters={bar.clusters} path={path} /> : null}
      {bar.tabs.length > 1 ? (
        <div ref={list} role="tablist" aria-label={t("backOffice.tabs.label")} className="section-tabs-list" onKeyDown={onKeyDown}>
          {bar.tabs.map((tab, index) => {
            const active = tab.path === bar.activePath;
            return (
              <Link
                key={tab.path}
                to={tab.path}
                role="tab"
                aria-selected={active}
                tabIndex={active || (activeIndex < 0 && index === 0) ? 0 : -1}
                className={`section-tab${active ? " is-active" : ""}`}
              >
                <NavIcon name={tab.icon} size={16} />
                <span>{t(tab.labelKey)}</span>
                <TabBadge count={badges[tab.path]} colour={TAB_BADGE_COLOURS[tab.path]} />
              </Link>
            );
          })}
        </div>
      ) : null}
    </nav>
  );
}
