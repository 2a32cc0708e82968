// The update as one panel, shared by the top bar's pop-over and the About
// dialog: the ring and the status, what went wrong, what stands in the way
// of installing, the release notes, a version passed over, and the actions
// the phase allows.
import { CircleCheck } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { localeFormat } from "../../platform/format/locale-format";
import type { UpdateContextValue } from "./update-context";
import { UpdateRing } from "./update-ring";
import "./update.css";
import { blockedTexts, detailLine, failureText, filterBlocked, isCheckFailure, outcomeOf, statusLine, toneOf } from "./update-texts";

export interface UpdatePanelProps {
  update: UpdateContextValue;
  /** Offered while the update works, to go on selling with the panel closed. */
  onBackground?: () => void;
  onClose?: () => void;
  showCheck?: boolean;
}

/** The blocked texts that still hold, as the panel and the top bar show them. */
export function useShownBlockers(update: UpdateContextValue): string[] {
  const { t } = useTranslation("pos");
  const phase = update.snapshot.state;
  if (phase.kind !== "ready") return [];
  return blockedTexts(t, filterBlocked(phase.blocked, update.busy));
}

/** What stands in the way of an install, in the warning tone; an alert where it answers the person's own press. */
export function InstallBlockers({ texts, role = "status" }: { texts: string[]; role?: "status" | "alert" }) {
  const { t } = useTranslation("pos");
  return (
    <div className="update-box is-warning" role={role}>
      <p className="update-box-title">{t("updates.blocked.installTitle")}</p>
      <ul>
        {texts.map((text) => (
          <li key={text}>{text}</li>
        ))}
      </ul>
    </div>
  );
}

/** When the last check ended; nothing until one has ended since the page loaded. */
export function LastChecked({ at }: { at: number | null }) {
  const { t } = useTranslation("pos");
  if (at === null) return null;
  return <p className="update-panel-detail">{t("updates.lastChecked", { when: localeFormat().formatDateTime(at) })}</p>;
}

export function UpdatePanel({ update, onBackground, onClose, showCheck = false }: UpdatePanelProps) {
  const { t } = useTranslation("pos");
  const { snapshot, lastCheckedAt } = update;
  const phase = snapshot.state;
  const blockers = useShownBlockers(update);
  const detail = detailLine(t, snapshot);
  return (
    <section className="update-panel">
      <div className="update-panel-head">
        {phase.kind === "idle" ? (
          lastCheckedAt !== null ? (
            <CircleCheck className="update-panel-latest" size={28} aria-hidden="true" />
          ) : null
        ) : phase.kind === "checking" ? null : (
          <UpdateRing
            snapshot={snapshot}
            lastCheckedAt={lastCheckedAt}
            asking={phase.kind === "ready" && !update.deferred && blockers.length === 0}
            size={44}
          />
        )}
        <div className="update-panel-texts">
          <p className="update-panel-status" aria-live="polite">
            {statusLine(t, snapshot, lastCheckedAt)}
          </p>
          {detail ? <p className="update-panel-detail">{detail}</p> : null}
        </div>
      </div>
      {phase.kind === "failed" && !isCheckFailure(phase) ? (
        <div className={`update-box is-${toneOf(outcomeOf(phase))}`} role="alert">
          <p>{failureText(t, phase.reason, snapshot.current, phase.restored)}</p>
          {phase.detail ? <p className="update-support-detail">{t("updates.supportDetail", { detail: phase.detail })}</p> : null}
        </div>
      ) : null}
      {phase.kind === "ready" && blockers.length > 0 ? <InstallBlockers texts={blockers} /> : null}
      {phase.kind === "ready" ? (
        phase.notes ? (
          <div className="update-notes" dir="auto">
            {phase.notes}
          </div>
        ) : (
          <p className="update-panel-detail">{t("update.noNotes")}</p>
        )
      ) : null}
      {snapshot.skipped ? (
        <p className="update-panel-detail">
          {t(snapshot.skipped.reason === "revert" ? "updates.skippedRevert" : "updates.skipped", { version: snapshot.skipped.version })}
        </p>
      ) : null}
      <UpdateActions update={update} onBackground={onBackground} onClose={onClose} showCheck={showCheck} />
    </section>
  );
}

function UpdateActions({ update, onBackground, onClose, showCheck }: UpdatePanelProps) {
  const { t } = useTranslation("pos");
  const [installing, setInstalling] = useState(false);
  const phase = update.snapshot.state;
  const working = ["downloading", "backing_up", "installing", "restarting"].includes(phase.kind);
  const restored = phase.kind === "failed" && phase.restored;
  const offersCheck = showCheck && (phase.kind === "idle" || phase.kind === "checking" || phase.kind === "done" || restored);
  const install = () => {
    setInstalling(true);
    // What blocks comes back in the till's ready phase; a rejection leaves the button to try again.
    update
      .install()
      .catch(() => undefined)
      .finally(() => setInstalling(false));
  };
  const buttons = [
    phase.kind === "ready" ? (
      <button key="later" type="button" onClick={() => (update.later(), onClose?.())}>
        {t("updates.later")}
      </button>
    ) : null,
    phase.kind === "ready" ? (
      <button key="install" type="button" className="is-primary" disabled={installing} onClick={install}>
        {t("updates.installNow")}
      </button>
    ) : null,
    working && onBackground ? (
      <button key="background" type="button" onClick={onBackground}>
        {t("updates.runInBackground")}
      </button>
    ) : null,
    phase.kind === "failed" && !restored ? (
      <button key="again" type="button" className="is-primary" onClick={update.check}>
        {t("updates.checkAgain")}
      </button>
    ) : null,
    offersCheck ? (
      <button key="check" type="button" disabled={phase.kind === "checking"} onClick={update.check}>
        {t(phase.kind === "checking" ? "updates.state.checking" : "updates.checkNow")}
      </button>
    ) : null,
  ].filter(Boolean);
  return buttons.length > 0 ? <div className="update-actions">{buttons}</div> : null;
}
