// A button that opens the tabs of an item's clusters as one menu, a group
// each with its heading, the tab of the current page marked. The section
// tabs and the top bar's cluster crumb both open it.
import { Link } from "@tanstack/react-router";
import { ChevronDown } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Popover } from "../../platform/lib/popover";
import { pathIsWithin } from "../../platform/navigation/till-navigation";
import { NavIcon } from "./nav-icons";
import type { ClusterSection } from "./top-bar/crumbs";

export interface ClusterMenuProps {
  sections: readonly ClusterSection[];
  path: string;
  /** The menu's name for a screen reader. */
  label: string;
  /** What the button shows, before its chevron. */
  button: ReactNode;
  buttonClassName: string;
}

export function ClusterMenu({ sections, path, label, button, buttonClassName }: ClusterMenuProps) {
  const { t } = useTranslation("pos");
  return (
    <Popover
      label={label}
      align="start"
      trigger={({ open, toggle, panelId }) => (
        <button
          type="button"
          className={buttonClassName}
          aria-haspopup="menu"
          aria-expanded={open}
          aria-controls={panelId}
          onClick={toggle}
        >
          {button}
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
