// Back, forward and the recently viewed pages, at the start of the back
// office's window chrome. The arrows point the way the page reads.
import { Link, useCanGoBack } from "@tanstack/react-router";
import { ArrowLeft, ArrowRight, History } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Popover } from "../../platform/lib/popover";
import { useRecentlyViewed } from "./recently-viewed";

export function ChromeHistory() {
  const { t } = useTranslation("pos");
  const canGoBack = useCanGoBack();
  const entries = useRecentlyViewed((state) => state.entries);
  return (
    <div className="chrome-history">
      <button
        type="button"
        aria-label={t("backOffice.history.back")}
        title={t("backOffice.history.back")}
        disabled={!canGoBack}
        onClick={() => window.history.back()}
      >
        <ArrowLeft size={16} aria-hidden="true" className="is-mirrored" />
      </button>
      <button
        type="button"
        aria-label={t("backOffice.history.forward")}
        title={t("backOffice.history.forward")}
        onClick={() => window.history.forward()}
      >
        <ArrowRight size={16} aria-hidden="true" className="is-mirrored" />
      </button>
      <Popover
        label={t("backOffice.history.recent")}
        align="start"
        trigger={({ open, toggle, panelId }) => (
          <button
            type="button"
            aria-label={t("backOffice.history.recent")}
            title={t("backOffice.history.recent")}
            aria-haspopup="menu"
            aria-expanded={open}
            aria-controls={panelId}
            onClick={toggle}
          >
            <History size={16} aria-hidden="true" />
          </button>
        )}
      >
        {(close) => (
          <div role="menu" className="frame-menu chrome-recent-menu" aria-label={t("backOffice.history.recent")}>
            {entries.length === 0 ? <p className="chrome-recent-empty">{t("backOffice.history.empty")}</p> : null}
            {entries.map((entry) => (
              <Link key={entry.path} to={entry.path} role="menuitem" onClick={close}>
                {entry.title}
              </Link>
            ))}
          </div>
        )}
      </Popover>
    </div>
  );
}
