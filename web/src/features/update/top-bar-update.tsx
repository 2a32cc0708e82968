// The update on the top bar: the ring while an update is under way or asks
// to be installed, with a short text on wide screens and, when it asks, the
// install and later buttons; the pop-over holds the whole panel. A settled
// outcome shows for a moment and fades away.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Popover } from "../../platform/lib/popover";
import { localeFormat } from "../../platform/format/locale-format";
import { UpdatePanel, useShownBlockers } from "./update-panel";
import { useUpdate, type UpdateContextValue } from "./update-context";
import { UpdateRing } from "./update-ring";
import { isCheckFailure, isSettled, outcomeOf, statusLine } from "./update-texts";

export const SETTLED_SHOWN_MS = 3500;
export const SETTLED_GONE_MS = 4200;

type Presence = "shown" | "fading" | "gone";

/** Shown, then fading, then gone for a settled outcome; restarts when the kind changes. */
function useSettledPresence(settled: boolean, kind: string): Presence {
  const [presence, setPresence] = useState<Presence>("shown");
  useEffect(() => {
    setPresence("shown");
    if (!settled) return undefined;
    const fade = setTimeout(() => setPresence("fading"), SETTLED_SHOWN_MS);
    const gone = setTimeout(() => setPresence("gone"), SETTLED_GONE_MS);
    return () => {
      clearTimeout(fade);
      clearTimeout(gone);
    };
  }, [settled, kind]);
  return presence;
}

export function TopBarUpdateIndicator() {
  const update = useUpdate();
  const phase = update?.snapshot.state;
  const hidden = !phase || phase.kind === "idle" || phase.kind === "checking" || isCheckFailure(phase);
  const settled = phase ? isSettled(outcomeOf(phase)) : false;
  const presence = useSettledPresence(settled, phase?.kind ?? "none");
  if (!update || hidden || presence === "gone") return null;
  return <Indicator update={update} fading={presence === "fading"} />;
}

function Indicator({ update, fading }: { update: UpdateContextValue; fading: boolean }) {
  const { t } = useTranslation("pos");
  const { snapshot, lastCheckedAt } = update;
  const kind = snapshot.state.kind;
  const asking = kind === "ready" && !update.deferred;
  const shownBlockers = useShownBlockers(update);
  const blockers = asking ? shownBlockers : [];
  const status = statusLine(t, snapshot, lastCheckedAt);
  const withText = asking || kind === "installing" || kind === "restarting" || kind === "failed";
  const more = blockers.length > 1 ? ` ${t("updates.blocked.more", { n: localeFormat().formatNumber(blockers.length - 1) })}` : "";
  const short = blockers.length > 0 ? `${status} · ${blockers[0]}${more}` : status;
  return (
    <div className={`update-top-bar${fading ? " is-fading" : ""}`}>
      <Popover
        label={t("updates.open")}
        trigger={({ open, toggle, panelId }) => (
          <button
            type="button"
            className="top-bar-indicator update-top-bar-button"
            aria-label={t("updates.open")}
            title={[status, ...blockers].join(" · ")}
            aria-expanded={open}
            aria-controls={panelId}
            onClick={toggle}
          >
            <UpdateRing snapshot={snapshot} lastCheckedAt={lastCheckedAt} asking={asking && blockers.length === 0} size={22} />
            {withText ? <span className="top-bar-indicator-text is-wide-only">{short}</span> : null}
          </button>
        )}
      >
        {(close) => (
          <div className="update-pop-over">
            <UpdatePanel update={update} onBackground={close} onClose={close} />
          </div>
        )}
      </Popover>
      {asking ? (
        <span className="update-top-bar-actions is-wide-only">
          <button type="button" className="top-bar-tool is-primary" onClick={() => void update.install().catch(() => undefined)}>
            {t("updates.installNow")}
          </button>
          <button type="button" className="top-bar-tool" onClick={update.later}>
            {t("updates.later")}
          </button>
        </span>
      ) : null}
    </div>
  );
}
