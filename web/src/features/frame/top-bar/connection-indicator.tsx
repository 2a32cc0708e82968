// The server connection on the top bar: Online, Slow or Offline, the sales
// still waiting to be sent, and a panel that says what that means and lets
// the cashier ask the monitor to try again now.
import { useNavigate } from "@tanstack/react-router";
import { Wifi, WifiOff } from "lucide-react";
import { useTranslation } from "react-i18next";
import { localeFormat } from "../../../platform/format/locale-format";
import { probeNow } from "../../../platform/server/connectivity";
import { useConnectivityTimings } from "../../../platform/server/use-connectivity";
import { isDesktop } from "../../../platform/shell/platform";
import { Popover } from "../../../platform/lib/popover";
import { connectionView, queueBadgeTone, type ConnectionView, type OfflineStanding } from "./connection-rules";
import { useOutboxStatus, type OutboxStatus } from "../../../platform/offline/outbox-status";

/** The indicator's label, its detail sentence (or null) and the button's text, in the person's language. */
export function useConnectionWords(view: ConnectionView, standing: OfflineStanding | undefined) {
  const { t } = useTranslation("pos");
  const when = standing?.catalogueSyncedAt ? localeFormat().formatRelativeTime(standing.catalogueSyncedAt, t("frame.time.justNow")) : "";
  const label = t(`frame.connection.${view.labelKey}`);
  const detail = view.detailKey ? t(`frame.connection.detail.${view.detailKey}`, { when }) : null;
  const text = view.buttonTextKey === "offlineSellingAge" ? t("frame.connection.offlineSellingAge", { when }) : label;
  return { label, detail, text };
}

export function ConnectionIndicator({ standing }: { standing?: OfflineStanding }) {
  const { t } = useTranslation("pos");
  const connectivity = useConnectivityTimings();
  const outbox = useOutboxStatus();
  const view = connectionView(connectivity.status, standing);
  const format = localeFormat();
  const { label, detail, text } = useConnectionWords(view, standing);
  const Icon = connectivity.status === "disconnected" ? WifiOff : Wifi;
  return (
    <Popover
      label={label}
      trigger={({ open, toggle, panelId }) => (
        <button
          type="button"
          className={`top-bar-indicator is-${view.tone}`}
          title={detail ?? label}
          aria-expanded={open}
          aria-controls={panelId}
          data-testid="connection-indicator"
          onClick={toggle}
        >
          <Icon size={16} aria-hidden="true" className={view.pulse ? "is-pulsing" : undefined} />
          <span className="top-bar-indicator-text">{text}</span>
          {outbox.anyUnsent ? (
            <span className={`top-bar-queue is-${queueBadgeTone(outbox)}`} aria-label={t("frame.outbox.badge", { count: outbox.unsent })}>
              {outbox.unsent}
            </span>
          ) : null}
        </button>
      )}
    >
      {(close) => (
        <div className="top-bar-panel">
          <p className={`top-bar-panel-title is-${view.tone}`}>
            <Icon size={16} aria-hidden="true" /> {label}
          </p>
          {detail ? <p>{detail}</p> : null}
          {connectivity.lastPingMs !== null ? (
            <p className="is-muted">{t("frame.connection.latency", { ms: Math.round(connectivity.lastPingMs) })}</p>
          ) : null}
          {connectivity.lastSuccessAt !== null ? (
            <p className="is-muted">{t("frame.connection.lastConnected", { time: format.formatTime(connectivity.lastSuccessAt) })}</p>
          ) : null}
          {outbox.anyUnsent ? <OutboxBlock outbox={outbox} /> : null}
          <ConnectionActions disconnected={connectivity.status === "disconnected"} close={close} />
        </div>
      )}
    </Popover>
  );
}

function OutboxBlock({ outbox }: { outbox: OutboxStatus }) {
  const { t } = useTranslation("pos");
  return (
    <section className="top-bar-outbox">
      <h3>{t("frame.outbox.title")}</h3>
      <p>{t("frame.outbox.unsent", { count: outbox.unsent })}</p>
      {outbox.blocked > 0 ? (
        <p className="is-danger">{t("frame.outbox.blocked", { count: outbox.blocked })}</p>
      ) : (
        <p className="is-muted">{t("frame.outbox.willSend")}</p>
      )}
      {outbox.urgency === "expired" ? (
        <p className="is-danger">{t("frame.outbox.expired")}</p>
      ) : outbox.urgency !== "ok" && outbox.daysLeft !== null ? (
        <p className={outbox.urgency === "urgent" ? "is-danger" : "is-warning"}>{t("frame.outbox.daysLeft", { count: outbox.daysLeft })}</p>
      ) : null}
    </section>
  );
}

function ConnectionActions({ disconnected, close }: { disconnected: boolean; close(): void }) {
  const { t } = useTranslation("pos");
  const navigate = useNavigate();
  return (
    <div className="top-bar-panel-actions">
      {isDesktop() ? (
        <button type="button" onClick={() => (close(), void navigate({ to: "/settings/sync" }))}>
          {t("frame.connection.syncHistory")}
        </button>
      ) : null}
      {disconnected ? (
        <button type="button" className="is-primary" onClick={() => (close(), void probeNow())}>
          {t("frame.connection.retry")}
        </button>
      ) : null}
    </div>
  );
}
