// The badge of how well a document's delivery is proven; choosing it opens
// the history.
import type { DeliverySummary } from "../../../../contract/server";
import { useTranslation } from "react-i18next";
import { badgeView } from "./delivery-rules";
import "./documents.css";

export function DeliveryBadge({
  summary,
  compact = false,
  onOpen,
}: {
  summary: DeliverySummary | null | undefined;
  compact?: boolean;
  onOpen?: () => void;
}) {
  const { t } = useTranslation("pos");
  const view = badgeView(summary, compact);
  const text = t(`documents.badge.${view.state}.label`) + (view.times ? ` ×${view.times}` : "");
  return (
    <button
      type="button"
      className={`delivery-badge is-${view.tone}`}
      title={t(`documents.badge.${view.state}.title`)}
      onClick={onOpen}
      disabled={!onOpen}
    >
      {text}
    </button>
  );
}
