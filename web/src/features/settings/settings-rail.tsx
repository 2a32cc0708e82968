// The rail of the settings area: "Back to app", the search over the pages the
// person sees, and those pages by group, the one showing highlighted.
import { Link, useLocation } from "@tanstack/react-router";
import { ArrowLeft, ArrowRight, Search } from "lucide-react";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { visibleCatalogue } from "../../platform/settings/catalogue";
import { backToAppPath } from "../../platform/settings/app-path";
import { isCurrentItem, searchSettings } from "../../platform/settings/search";
import { SettingsIcon } from "./settings-icons";
import { useSettingsViewer } from "./use-viewer";

// Longer than any name or description; what is typed past it finds nothing more.
const QUERY_LIMIT = 200;

export function SettingsRail({ onNavigate }: { onNavigate?: () => void }) {
  const { t, i18n } = useTranslation("admin");
  const viewer = useSettingsViewer();
  const { pathname } = useLocation();
  const [query, setQuery] = useState("");
  const groups = useMemo(() => visibleCatalogue(viewer), [viewer]);
  const shown = useMemo(() => searchSettings(groups, query, viewer, (key) => t(key)), [groups, query, viewer, t]);
  const Back = i18n.dir() === "rtl" ? ArrowRight : ArrowLeft;
  return (
    <nav className="settings-rail" aria-label={t("settingsApp.layout.sections")}>
      <Link to={backToAppPath(viewer.web)} className="settings-back" onClick={onNavigate}>
        <Back size={16} aria-hidden="true" />
        {t("settingsApp.layout.backToApp")}
      </Link>
      <label className="settings-search">
        <Search size={16} aria-hidden="true" />
        <input
          type="search"
          value={query}
          maxLength={QUERY_LIMIT}
          placeholder={t("settingsApp.layout.search")}
          aria-label={t("settingsApp.layout.searchLabel")}
          onChange={(event) => setQuery(event.currentTarget.value)}
        />
      </label>
      {shown.length === 0 ? <p className="settings-no-match">{t("settingsApp.layout.noMatch")}</p> : null}
      {shown.map((group) => (
        <div key={group.key} className="settings-rail-group">
          {group.labelKey ? <h2 className="settings-rail-heading">{t(group.labelKey)}</h2> : null}
          <ul>
            {group.items.map((item) => {
              const current = isCurrentItem(item.path, pathname);
              return (
                <li key={item.key}>
                  <Link
                    to={item.path}
                    className={current ? "settings-rail-item is-current" : "settings-rail-item"}
                    aria-current={current ? "page" : undefined}
                    onClick={onNavigate}
                  >
                    <SettingsIcon name={item.icon} size={16} />
                    {t(item.labelKey)}
                  </Link>
                </li>
              );
            })}
          </ul>
        </div>
      ))}
    </nav>
  );
}
