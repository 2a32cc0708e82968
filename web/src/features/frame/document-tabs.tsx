// The back office's document tabs, the content of its chrome row: the open
// pages side by side, following the page shown, with keys held under Meta
// (⌘ on Apple systems): T a new tab, W close, 1 to 8 a tab, 9 the last.
import { useLocation, useNavigate } from "@tanstack/react-router";
import { Plus, X } from "lucide-react";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { breadcrumbs } from "../../platform/navigation/breadcrumbs";
import { navigationCatalogue } from "../../platform/navigation/catalogue";
import { menuKey } from "./palette/palette-entries";
import { NavIcon } from "./nav-icons";
import { isTabPath, useTabs, type DocumentTab } from "./tabs-store";

const LEAVES = new Set(["new", "newIngredient", "edit", "details"]);

/** The label key of the cluster of section tabs a page is one of, if it is one. */
function clusterOf(path: string): string | null {
  for (const group of navigationCatalogue) {
    for (const item of group.items) {
      const child = item.children?.find((candidate) => candidate.path === path);
      const cluster = child?.clusterKey ? item.clusters?.find((entry) => entry.key === child.clusterKey) : undefined;
      if (cluster) return cluster.labelKey;
    }
  }
  return null;
}

/** The dictionary keys a tab's title is made of, joined by " · ". */
export function tabTitleKeys(path: string): string[] {
  if (path === "/home") return ["navItem.home"];
  const trail = breadcrumbs(path);
  const last = trail[trail.length - 1];
  if (!last) return [];
  // Below an entry the trail ends in a leaf of its own ("new", "details"…): the entry names the tab.
  const entry = LEAVES.has(last.labelKey) ? trail[trail.length - 2] : undefined;
  if (!entry) {
    const cluster = clusterOf(path);
    return cluster ? [menuKey(cluster), menuKey(last.labelKey)] : [menuKey(last.labelKey)];
  }
  return last.labelKey === "new" ? [menuKey(entry.labelKey), "frame.crumb.new"] : [menuKey(entry.labelKey)];
}

/** A tab's title in the interface language; a path of no known page is its own title. */
export function tabTitle(path: string, t: (key: string) => string): string {
  return (
    tabTitleKeys(path)
      .map((key) => t(key))
      .join(" · ") || path
  );
}

// Once in the page's life: the last open document comes back after a
// restart, not each time a person comes back to the back office from the till.
let restored = false;

/** For tests: the next tabs row shown acts as after a restart. */
export function forgetRestore(): void {
  restored = false;
}

function useTrackedTabs(path: string, title: string, href: string): void {
  const navigate = useNavigate();
  useEffect(() => {
    if (!isTabPath(path)) return;
    const tabs = useTabs.getState();
    if (!restored) {
      restored = true;
      tabs.dropStale();
      // After a restart on "/home" the last open document comes back.
      const active = useTabs.getState().tabs.find((tab) => tab.id === useTabs.getState().activeId);
      if (path === "/home" && active && active.path !== href) {
        void navigate({ to: active.path });
        return;
      }
    }
    if (useTabs.getState().activeId === null) tabs.open(href, title);
    else tabs.track(href, title);
  }, [path, href, title, navigate]);
}

/**
 * The letter or digit a key with Meta stands for: its own where it is one,
 * else the key's place, so that the keys work under an Arabic layout (and
 * the digits of a French one).
 */
export function tabKey(event: Pick<KeyboardEvent, "key" | "code">): string {
  if (/^[a-z0-9]$/i.test(event.key)) return event.key.toLowerCase();
  return /^(Key[A-Z]|Digit\d)$/.test(event.code) ? event.code.slice(-1).toLowerCase() : event.key.toLowerCase();
}

/** A known page's title in the language of now: the stored one was written in the language of then. */
function useShownTitle(): (tab: DocumentTab) => string {
  const { t } = useTranslation("pos");
  return (tab) => {
    const path = tab.path.split("?")[0]!;
    return tabTitleKeys(path).length ? tabTitle(path, t) : tab.title;
  };
}

export function DocumentTabs() {
  const { t } = useTranslation("pos");
  const navigate = useNavigate();
  const location = useLocation();
  const href = location.pathname + (location.searchStr ?? "");
  const title = tabTitle(location.pathname, t);
  useTrackedTabs(location.pathname, title, href);
  const tabs = useTabs((state) => state.tabs);
  const shownTitle = useShownTitle();
  const activeId = useTabs((state) => state.activeId);
  const [dragged, setDragged] = useState<number | null>(null);
  const go = (to: string | null) => to && void navigate({ to });
  const choose = (tab: DocumentTab) => {
    useTabs.getState().activate(tab.id);
    go(tab.path);
  };
  const close = (tab: DocumentTab) => go(useTabs.getState().close(tab.id));
  const newTab = () => {
    useTabs.getState().open("/home", t("navItem.home"));
    go("/home");
  };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!event.metaKey || event.ctrlKey || event.altKey) return;
      const state = useTabs.getState();
      const key = tabKey(event);
      const active = state.tabs.find((tab) => tab.id === state.activeId);
      let target: DocumentTab | undefined;
      if (key === "t") newTab();
      else if (key === "w" && active) close(active);
      else if (/^[1-8]$/.test(key)) target = state.tabs[Number(key) - 1];
      else if (key === "9") target = state.tabs[state.tabs.length - 1];
      else return;
      event.preventDefault();
      if (target) choose(target);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  });
  return (
    <div className="document-tabs">
      <ul role="tablist" aria-label={t("frame.tabs.label")}>
        {tabs.map((tab, index) => {
          const label = tab.documentLabel ?? shownTitle(tab);
          return (
            <li
              key={tab.id}
              role="tab"
              tabIndex={0}
              aria-selected={tab.id === activeId}
              draggable
              onDragStart={() => setDragged(index)}
              onDragOver={(event) => event.preventDefault()}
              onDrop={() => (dragged !== null && useTabs.getState().move(dragged, index), setDragged(null))}
              onClick={() => choose(tab)}
              onAuxClick={(event) => event.button === 1 && close(tab)}
              onKeyDown={(event) => (event.key === "Enter" || event.key === " ") && (event.preventDefault(), choose(tab))}
              className="document-tab"
            >
              <NavIcon name={tab.path.split("?")[0] === "/home" ? "home" : (tab.path.split("/")[1] ?? "page")} size={14} />
              <span className="document-tab-label">{label}</span>
              <button
                type="button"
                aria-label={t("frame.tabs.close", { title: label })}
                onClick={(event) => (event.stopPropagation(), close(tab))}
              >
                <X size={12} aria-hidden="true" />
              </button>
            </li>
          );
        })}
      </ul>
      <button type="button" className="document-tab-new" aria-label={t("frame.tabs.new")} title={t("frame.tabs.new")} onClick={newTab}>
        <Plus size={14} aria-hidden="true" />
      </button>
    </div>
  );
}
