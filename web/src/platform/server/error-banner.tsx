// A thin strip across the top of a page while the server is out of reach.
import { useTranslation } from "react-i18next";
import { probeNow } from "./connectivity";
import { useConnectivity } from "./use-connectivity";

export function ErrorBanner() {
  const { t } = useTranslation("nav");
  const { status } = useConnectivity();
  if (status !== "disconnected") return null;
  return (
    <div className="error-banner" role="alert">
      <span className="error-banner-title">{t("connection.unreachable")}</span>
      <span className="error-banner-hint">{t("connection.hint")}</span>
      <button type="button" className="error-banner-retry" onClick={() => void probeNow()}>
        {t("connection.retry")}
      </button>
    </div>
  );
}
