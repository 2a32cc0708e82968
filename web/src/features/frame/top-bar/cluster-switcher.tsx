// The cluster crumb of the top bar: the cluster the page lies in, and, when
// the item has two clusters or more with tabs this person may see, a menu of
// those tabs by cluster, the current one marked.
import { Link } from "@tanstack/react-router";
import { ChevronDown } from "lucide-react";
import { useTranslation } from "react-i18next";
import { NavIcon } from "../nav-icons";
import { Popover } from "../../../platform/lib/popover";
import { pathIsWithin } from "../../../platform/navigation/till-navigation";
import { useModuleCheck } from "../../../platform/access/modules";
import { usePage } from "../../../platform/session/page-objects";
import { clusterSections, type TopBarCrumb } from "./crumbs";

/** A cluster crumb: plain text unless the item has two clusters or more with tabs this person may see. */
export function ClusterSwitcher({ crumb, path }: { crumb: TopBarCrumb; path: string }) {
  const { t } = useTranslation("pos");
  const user = usePage().session((state) => state.user);
  const moduleOn = useModuleCheck();
  const sections = crumb.cluster ? clusterSections(crumb.cluster.itemPath, user, moduleOn) : [];
  const label = t(crumb.labelKey);
  if (sections.length < 2) return <span>{label}</span>;
  return (
    <Popover
      label={t("frame.topBar.clusterMenu", { item: label })}
      align="start"
      trigger={({ open, toggle, panelId }) => (
        <button
          type="button"
          className="top-bar-cluster"
          aria-haspopup="menu"
          aria-expanded={open}
          aria-controls={panelId}
          onClick={toggle}
        >
          {label}
          <ChevronDown size={14} aria-hidden="true" />
        </button>
      )}
    >
      {(close) => (
        <div role="menu" className="frame-menu top-bar-cluster-menu">
          {sections.map((section, index) => (
            <div key={section.key} role="group" aria-label={t(section.labelKey)}>
              {index > 0 ? <hr className="frame-menu-separator" /> : null}
              <p className="top-bar-cluster-heading" aria-hidden="true">
                {t(section.labelKey)}
              </p>
              {section.tabs.map((tab) => (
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
