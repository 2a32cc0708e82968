// The round progress of an update: the share downloaded or backed up, full
// once an outcome is reached, a turning quarter while nothing can be
// measured; in its centre the percent or the outcome's sign.
import { ArrowDown, Check, Info, RotateCcw, TriangleAlert } from "lucide-react";
import { useTranslation } from "react-i18next";
import { localeFormat } from "../../platform/format/locale-format";
import type { UpdateStatus } from "../../domain/update/update-status";
import { outcomeOf, shownPercent, statusLine, toneOf, type Outcome } from "./update-texts";

const SIGNS: Partial<Record<Outcome, typeof ArrowDown>> = {
  ready: ArrowDown,
  failed: TriangleAlert,
  unchanged: Info,
  restored: RotateCcw,
};

export function UpdateRing({
  snapshot,
  lastCheckedAt,
  asking,
  size = 32,
}: {
  snapshot: UpdateStatus;
  lastCheckedAt: number | null;
  asking: boolean;
  size?: number;
}) {
  const { t } = useTranslation("pos");
  const phase = snapshot.state;
  const outcome = outcomeOf(phase);
  const percent = shownPercent(phase);
  const full = phase.kind === "ready" || phase.kind === "done" || phase.kind === "failed";
  const share = percent !== null ? percent / 100 : full ? 1 : null;
  const line = Math.max(2, Math.round(size / 12));
  const radius = (size - line) / 2;
  const round = 2 * Math.PI * radius;
  const status = statusLine(t, snapshot, lastCheckedAt);
  const label = percent !== null ? t("updates.ringLabel", { status, percent: localeFormat().formatNumber(percent) }) : status;
  const Sign = SIGNS[outcome];
  return (
    <span
      className={`update-ring is-${toneOf(outcome)}${asking ? " is-asking" : ""}`}
      style={{ width: size, height: size }}
      role="img"
      aria-label={label}
    >
      <svg width={size} height={size} viewBox={`0 0 ${size} ${size}`} aria-hidden="true">
        <circle className="update-ring-track" cx={size / 2} cy={size / 2} r={radius} strokeWidth={line} fill="none" />
        <circle
          className={`update-ring-fill${share === null ? " is-turning" : ""}`}
          cx={size / 2}
          cy={size / 2}
          r={radius}
          strokeWidth={line}
          fill="none"
          strokeDasharray={round}
          strokeDashoffset={round * (1 - (share ?? 0.25))}
          transform={`rotate(-90 ${size / 2} ${size / 2})`}
        />
      </svg>
      <span className="update-ring-centre" aria-hidden="true">
        {percent !== null ? (
          <span className="update-ring-percent" style={{ fontSize: Math.max(9, Math.round(size / 3.4)) }}>
            {localeFormat().formatNumber(percent)}
          </span>
        ) : phase.kind === "done" ? (
          <Check className="update-ring-check" size={Math.round(size * 0.5)} />
        ) : Sign ? (
          <Sign size={Math.round(size * 0.45)} />
        ) : null}
      </span>
    </span>
  );
}
