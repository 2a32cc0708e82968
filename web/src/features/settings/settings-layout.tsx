// The settings area's layout: the rail on the start side from the large
// breakpoint on, below it a "Settings" button that opens the same rail in a
// side sheet (from the right in Arabic, from the left otherwise) which closes
// when the person moves; and one page on the rest of the window.
import { Outlet, useLocation } from "@tanstack/react-router";
import { Menu, X } from "lucide-react";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { SettingsRail } from "./settings-rail";
import "./settings.css";

export function SettingsLayout() {
  const { t } = useTranslation("admin");
  const [sheetOpen, setSheetOpen] = useState(false);
  const { pathname } = useLocation();
  useEffect(() => setSheetOpen(false), [pathname]);
  useEffect(() => {
    if (!sheetOpen) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") setSheetOpen(false);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [sheetOpen]);
  return (
    <div className="settings-layout">
      <aside className="settings-rail-pane">
        <SettingsRail />
      </aside>
      <div className="settings-main">
        <button type="button" className="settings-sheet-button" onClick={() => setSheetOpen(true)} aria-expanded={sheetOpen}>
          <Menu size={16} aria-hidden="true" />
          {t("settingsApp.layout.openRail")}
        </button>
        <Outlet />
      </div>
      {sheetOpen ? (
        <div className="settings-sheet-backdrop" onClick={() => setSheetOpen(false)} role="presentation">
          <div
            className="settings-sheet"
            role="dialog"
            aria-modal="true"
            aria-label={t("settingsApp.layout.openRail")}
            onClick={(event) => event.stopPropagation()}
          >
            <button
              type="button"
              className="settings-sheet-close"
              onClick={() => setSheetOpen(false)}
              aria-label={t("settingsApp.layout.close")}
            >
              <X size={16} aria-hidden="true" />
            </button>
            <SettingsRail onNavigate={() => setSheetOpen(false)} />
          </div>
        </div>
      ) : null}
    </div>
  );
}
