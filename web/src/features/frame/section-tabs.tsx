// The row of section tabs between the top bar and a back-office page: the
// menu of the item's clusters at its start when it has several, then the
// tabs with their badges, the active one marked and scrolled into view. The
// arrow keys move between tabs (mirrored right to left), Home and End go to
// the ends.
import { Link } from "@tanstack/react-router";
import { useEffect, useRef, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { CountBadge } from "../../platform/kit/tiles/polled-badge";
import { ClusterMenu } from "./cluster-menu";
import { NavIcon } from "./nav-icons";
import { TAB_BADGE_COLOURS } from "./section-tab-badges";
import { tabFocusTarget, type SectionBar } from "./section-tabs-rules";

export interface SectionTabsProps {
  bar: SectionBar;
  path: string;
  badges: Record<string, number | null>;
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
      {bar.clusters.length > 0 ? (
        <ClusterMenu
          sections={bar.clusters}
          path={path}
          label={t("backOffice.tabs.clusters")}
          button={t("backOffice.tabs.clusters")}
          buttonClassName="section-tabs-clusters"
        />
      ) : null}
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
                <CountBadge count={badges[tab.path]} tone={TAB_BADGE_COLOURS[tab.path]} />
              </Link>
            );
          })}
        </div>
      ) : null}
    </nav>
  );
}
