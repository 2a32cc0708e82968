// The strip under the top bar while the server is out of reach and this
// till cannot complete a sale: it says so, and lets the cashier ask the
// connectivity monitor to try again now.
import { useTranslation } from "react-i18next";
import { probeNow } from "../../../platform/server/connectivity";
import { useConnectivity } from "../../../platform/server/use-connectivity";
import { useConnectionWords } from "./connection-indicator";
import { connectionView, type OfflineStanding } from "./connection-rules";

export function CannotSellBanner({ standing }: { standing: OfflineStanding | undefined }) {
  const { t } = useTranslation("pos");
  const view = connectionView(useConnectivity().status, standing);
  const { detail } = useConnectionWords(view, standing);
  if (view.labelKey !== "offline" || standing?.canSell !== false || !detail) return null;
  return (
    <div className="error-banner" role="alert" data-testid="cannot-sell-banner">
      <span className="error-banner-hint">{detail}</span>
      <button type="button" className="error-banner-retry" onClick={() => void probeNow()}>
        {t("frame.connection.retry")}
      </button>
    </div>
  );
}
