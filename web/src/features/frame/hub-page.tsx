// The overview page of a back-office workspace: the workspace hub of its
// catalogue entries, dimmed where the person may not go, with the tab
// counts on the cards that carry one.
import { useTranslation } from "react-i18next";
import { useModuleCheck, useModulesLoaded } from "../../platform/access/modules";
import { hubCards, type HubEntry } from "../../platform/kit/hubs/hub-rules";
import { CountBadge } from "../../platform/kit/tiles/polled-badge";
import { WorkspaceHub } from "../../platform/kit/hubs/workspace-hub";
import { backOfficeGroups, childGate, type NavGroup } from "../../platform/navigation/catalogue";
import { BACK_OFFICE_PATHS, SETTINGS_PATHS } from "../../platform/navigation/paths";
import { isNavVisible } from "../../platform/navigation/till-navigation";
import { usePage } from "../../platform/session/page-objects";
import { NavIcon } from "./nav-icons";
import { menuKey } from "./palette/palette-entries";
import { TAB_BADGE_COLOURS, useTabBadges } from "./section-tab-badges";

const PAGES = new Set<string>([...BACK_OFFICE_PATHS, ...SETTINGS_PATHS]);

/** The workspace whose overview a path is. */
export function hubGroupOf(path: string): NavGroup | null {
  return backOfficeGroups().find((group) => group.overviewPath === path) ?? null;
}

export function hubEntries(group: NavGroup): HubEntry[] {
  return group.items.map((item) => ({
    path: item.path,
    labelKey: menuKey(item.labelKey),
    descriptionKey: `backOffice.hub.entry.${menuKey(item.labelKey).replace(/^navItem\./, "")}`,
    icon: item.icon,
    ...(item.permission ? { permission: item.permission } : {}),
    ...(item.module ? { module: item.module } : {}),
    clustered: (item.clusters?.length ?? 0) > 1,
    children: (item.children ?? []).map((child) => ({
      path: child.path,
      labelKey: menuKey(child.labelKey),
      ...childGate(item, child),
      ...(child.hidden ? { hidden: true } : {}),
    })),
  }));
}

export function WorkspaceHubPage({ path }: { path: string }) {
  const { t } = useTranslation("pos");
  const user = usePage().session((state) => state.user);
  const moduleOn = useModuleCheck();
  const modulesKnown = useModulesLoaded();
  const badges = useTabBadges(true, user, moduleOn);
  const group = hubGroupOf(path);
  if (!group) return <h1 className="page-title">{t("navItem.home")}</h1>;
  const cards = hubCards(hubEntries(group), {
    mayOpen: (gate) => isNavVisible(gate, user, moduleOn),
    hasPage: (page) => PAGES.has(page),
  });
  return (
    <WorkspaceHub
      titleKey={group.labelKey}
      descriptionKey={`backOffice.hub.description.${group.key}`}
      cards={cards}
      modulesKnown={modulesKnown}
      icon={(name) => <NavIcon name={name} size={20} />}
      badge={(card) => <CountBadge count={badges[card]} tone={TAB_BADGE_COLOURS[card]} />}
    />
  );
}
