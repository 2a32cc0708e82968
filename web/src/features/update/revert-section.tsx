// Going back to the version kept before the last update: which one is kept
// and when it was saved, and for a person who may manage this till the
// revert with its confirmation in place. What blocks the revert, or why it
// failed, stays in the confirmation until it is closed.
import { LifeBuoy } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { hasPermission } from "../../domain/account/permissions";
import { localeFormat } from "../../platform/format/locale-format";
import { usePage } from "../../platform/session/page-objects";
import type { UpdateContextValue } from "./update-context";
import type { RevertAnswer } from "../../domain/update/update-status";
import { blockedTexts, failureText, isBusyPhase } from "./update-texts";

export const REVERT_PERMISSION = "pos.terminals.manage";

export function RevertSection({ update }: { update: UpdateContextValue }) {
  const { t } = useTranslation("pos");
  const user = usePage().session((state) => state.user);
  const { snapshot } = update;
  const previous = snapshot.previous && snapshot.previous.version !== snapshot.current ? snapshot.previous : null;
  const [asking, setAsking] = useState(false);
  const [running, setRunning] = useState(false);
  const [answer, setAnswer] = useState<RevertAnswer | null>(null);
  const cancel = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    if (asking) cancel.current?.focus();
  }, [asking]);
  const offered = previous !== null && hasPermission(user, REVERT_PERMISSION) && !isBusyPhase(snapshot.state);
  const confirm = () => {
    setAnswer(null);
    setRunning(true);
    update
      .revert()
      .then(
        (result) => (result.ok ? setAsking(false) : setAnswer(result)),
        () => setAnswer({ ok: false, failed: "revert_failed" }),
      )
      .finally(() => setRunning(false));
  };
  const close = () => (setAsking(false), setAnswer(null));
  return (
    <section className="update-revert">
      <p className="update-row">
        <span className="update-row-label">{t("updates.previousVersion")}</span>
        <span>
          {previous
            ? t("updates.previousSaved", { version: previous.version, when: localeFormat().formatDateTime(previous.savedAt) })
            : t("updates.noPreviousVersion")}
        </span>
      </p>
      {previous ? null : <p className="update-panel-detail">{t("updates.previousVersionHint")}</p>}
      {offered && !asking ? (
        <button type="button" className="update-wide-button" onClick={() => setAsking(true)}>
          {t("updates.revert")}
        </button>
      ) : null}
      {offered && asking ? (
        <div className="update-box is-warning" role="group" aria-label={t("updates.revertTitle", { version: previous.version })}>
          <p className="update-box-title">{t("updates.revertTitle", { version: previous.version })}</p>
          <p>{t("updates.revertBody", { version: previous.version })}</p>
          {answer && !answer.ok ? (
            <div className="update-box is-destructive" role="alert">
              {"blocked" in answer ? (
                <>
                  <p className="update-box-title">{t("updates.blocked.revertTitle")}</p>
                  <ul>
                    {blockedTexts(t, answer.blocked, { previous: previous.version, minimum: snapshot.minimumVersion }).map((text) => (
                      <li key={text}>{text}</li>
                    ))}
                  </ul>
                </>
              ) : (
                <p>{failureText(t, answer.failed, snapshot.current, false)}</p>
              )}
            </div>
          ) : null}
          <div className="update-actions">
            <button type="button" ref={cancel} onClick={close}>
              {t("updates.cancel")}
            </button>
            <button type="button" className="is-destructive" disabled={running} onClick={confirm}>
              {t("updates.revertConfirm")}
            </button>
          </div>
        </div>
      ) : null}
    </section>
  );
}

export function RecoveryLink({ update }: { update: UpdateContextValue }) {
  const { t } = useTranslation("pos");
  const [opening, setOpening] = useState(false);
  const [missing, setMissing] = useState(false);
  if (missing) return <p className="update-panel-detail">{t("updates.recoveryMissing")}</p>;
  const open = () => {
    setOpening(true);
    update
      .openRecovery()
      .then(
        (answer) => setMissing(!answer.ok),
        () => setMissing(true),
      )
      .finally(() => setOpening(false));
  };
  return (
    <div className="update-recovery">
      <button type="button" className="update-link" disabled={opening} onClick={open}>
        <LifeBuoy size={14} aria-hidden="true" />
        {t("updates.recoveryLink")}
      </button>
      <p className="update-panel-detail">{t("updates.recoveryPin")}</p>
    </div>
  );
}
