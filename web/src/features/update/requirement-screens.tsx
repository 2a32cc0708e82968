// The update the server asks for: the banner with its deadline, and the
// screen that says this version must be updated, blocking once the server
// refuses the version. In the till it follows the update to its install;
// when the update cannot be had that way, it gives the download page and
// support, with their addresses to type where a button does nothing.
import { TriangleAlert } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { APP_VERSION } from "../../platform/config/build";
import { localeFormat } from "../../platform/format/locale-format";
import type { UpdateRequirement } from "../../platform/server/update-requirement";
import { openExternalLink } from "../../platform/shell/links";
import { isDesktop } from "../../platform/shell/platform";
import { useUpdate, type UpdateContextValue } from "./update-context";
import { InstallBlockers } from "./update-panel";
import { UpdateRing } from "./update-ring";
import type { BlockReason } from "../../domain/update/update-status";
import { blockedTexts, failureText, statusLine } from "./update-texts";
import "./update.css";

export const DOWNLOAD_PAGE = "https://tivra.app/download/";
export const SUPPORT_ADDRESS = "mailto:support@tivra.app";
export const BANNER_INSET = "--till-banner-inset";

export function RequirementScreens({ requirement, refused }: { requirement: UpdateRequirement | null; refused: boolean }) {
  const [asked, setAsked] = useState(false);
  if (refused) return <UpdateRequiredDialog requirement={requirement} />;
  if (!requirement) return null;
  return (
    <>
      <DeadlineBanner requirement={requirement} onUpdate={() => setAsked(true)} />
      {asked ? <UpdateRequiredDialog requirement={requirement} onClose={() => setAsked(false)} /> : null}
    </>
  );
}

function DeadlineBanner({ requirement, onUpdate }: { requirement: UpdateRequirement; onUpdate: () => void }) {
  const { t } = useTranslation("pos");
  const banner = useRef<HTMLDivElement>(null);
  // The on-screen keyboard and the page's foot keep clear of the banner.
  useLayoutEffect(() => {
    const element = banner.current;
    const root = document.documentElement;
    if (!element) return undefined;
    const publish = () => root.style.setProperty(BANNER_INSET, `${element.offsetHeight}px`);
    publish();
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(publish);
    observer?.observe(element);
    return () => {
      observer?.disconnect();
      root.style.removeProperty(BANNER_INSET);
    };
  }, []);
  return (
    <div className="update-deadline-banner" ref={banner} role="status">
      <TriangleAlert size={18} aria-hidden="true" />
      <p>{t("update.deadlineBanner", { minimum: requirement.minimum, when: localeFormat().formatDateTime(requirement.from) })}</p>
      <button type="button" onClick={onUpdate}>
        {t("update.install")}
      </button>
    </div>
  );
}

/** Blocking without `onClose`: the page stays behind it until the server takes this version again. */
export function UpdateRequiredDialog({ requirement, onClose }: { requirement: UpdateRequirement | null; onClose?: () => void }) {
  const { t } = useTranslation("pos");
  const update = useUpdate();
  useEffect(() => {
    if (!onClose) return undefined;
    const onKey = (event: KeyboardEvent) => event.key === "Escape" && onClose();
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);
  return (
    <div className="update-required-overlay">
      <div className="update-required" role="dialog" aria-modal="true" aria-labelledby="update-required-title">
        <h2 id="update-required-title">{t("update.requiredTitle")}</h2>
        <p>{t("update.requiredBody", { minimum: requirement?.minimum ?? "", current: APP_VERSION })}</p>
        <p className="update-panel-detail">{t("update.workIsKept")}</p>
        {!isDesktop() ? (
          <button type="button" className="update-wide-button is-primary" onClick={() => window.location.reload()}>
            {t("update.reload")}
          </button>
        ) : (
          <InShell update={update} />
        )}
        {onClose ? (
          <button type="button" className="update-wide-button" onClick={onClose}>
            {t("update.close")}
          </button>
        ) : null}
      </div>
    </div>
  );
}

/** Asks for a check once, the first time the context is there, when no update is under way. */
function useCheckOnce(update: UpdateContextValue | null) {
  const asked = useRef(false);
  useEffect(() => {
    if (!update || asked.current) return;
    asked.current = true;
    if (["idle", "failed", "done"].includes(update.snapshot.state.kind)) update.check();
  }, [update]);
}

function InShell({ update }: { update: UpdateContextValue | null }) {
  const { t } = useTranslation("pos");
  useCheckOnce(update);
  const phase = update?.snapshot.state;
  if (!update || !phase || phase.kind === "failed" || (phase.kind === "idle" && update.lastCheckedAt !== null)) {
    return <ElsewhereBox update={update} />;
  }
  if (phase.kind === "ready") return <InstallReady update={update} />;
  const status = statusLine(t, update.snapshot, update.lastCheckedAt);
  if (phase.kind === "installing" || phase.kind === "restarting") {
    return (
      <button type="button" className="update-wide-button is-primary" disabled>
        {status}
      </button>
    );
  }
  return (
    <div className="update-panel-head">
      <UpdateRing snapshot={update.snapshot} lastCheckedAt={update.lastCheckedAt} asking={false} size={40} />
      <p className="update-panel-status" aria-live="polite">
        {status}
      </p>
    </div>
  );
}

function InstallReady({ update }: { update: UpdateContextValue }) {
  const { t } = useTranslation("pos");
  const [running, setRunning] = useState(false);
  const [answered, setAnswered] = useState<BlockReason[]>([]);
  const phase = update.snapshot.state;
  const own = phase.kind === "ready" ? (phase.blocked ?? []) : [];
  const blocked = own.length > 0 ? own : answered;
  const install = () => {
    setRunning(true);
    update
      .install()
      .then(
        (answer) => setAnswered(answer.ok ? [] : answer.blocked),
        () => undefined,
      )
      .finally(() => setRunning(false));
  };
  return (
    <>
      <button type="button" className="update-wide-button is-primary" disabled={running} onClick={install}>
        {t("updates.installNow")}
      </button>
      {blocked.length > 0 ? <InstallBlockers texts={blockedTexts(t, blocked)} /> : null}
    </>
  );
}

function ElsewhereBox({ update }: { update: UpdateContextValue | null }) {
  const { t } = useTranslation("pos");
  const phase = update?.snapshot.state;
  return (
    <div className="update-box is-warning">
      {phase?.kind === "failed" ? <p>{failureText(t, phase.reason, update!.snapshot.current, phase.restored)}</p> : null}
      <p>{t("update.notInstalling")}</p>
      <div className="update-actions">
        <button type="button" onClick={() => void openExternalLink(DOWNLOAD_PAGE)}>
          {t("update.downloadInstaller")}
        </button>
        <button type="button" onClick={() => void openExternalLink(SUPPORT_ADDRESS)}>
          {t("update.contactSupport")}
        </button>
      </div>
      <p className="update-panel-detail">{t("update.addresses")}</p>
      <p className="update-addresses" dir="ltr">
        <span>{DOWNLOAD_PAGE.replace(/^https:\/\//, "").replace(/\/$/, "")}</span>
        <span>{SUPPORT_ADDRESS.replace(/^mailto:/, "")}</span>
      </p>
    </div>
  );
}
