// The question before the till's window closes while an update is ready:
// install it and close, or close without updating. The shell holds a close
// only while a page listens to its close request, so this listens only while
// it may ask; a close it does not hold back it lets through at once. Without
// an answer the window closes after ten seconds, as the person asked.
import { Modal } from "@mantine/core";
import "@mantine/core/styles/Paper.css";
import "@mantine/core/styles/Overlay.css";
import "@mantine/core/styles/ModalBase.css";
import "@mantine/core/styles/Modal.css";
import { Suspense, useCallback, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { i18n } from "../../platform/i18n";
import { useShellEvent } from "../../platform/shell/events";
import { destroyWindow } from "../../platform/shell/window";
import { ComponentLibrary } from "../../platform/theme/component-library";
import { InstallBlockers } from "./update-panel";
import { useUpdate, type UpdateContextValue } from "./update-context";
import type { BlockReason } from "../../domain/update/update-status";
import { blockedTexts } from "./update-texts";
import "./update.css";

/** Raised by the shell when the person asks to close the window. */
export const CLOSE_REQUESTED_EVENT = "tivra://close-requested";
export const CLOSE_UNANSWERED_MS = 10_000;

type Mode = "waiting" | "asking" | "closing";

interface Question {
  mode: Mode;
  /** The ready version the question names, kept should the phase move on. */
  version: string;
  /** What the last install answer said stands in the way. */
  blocked: BlockReason[];
}

const WAITING: Question = { mode: "waiting", version: "", blocked: [] };

export function CloseWhileReadyDialog() {
  const update = useUpdate();
  return update ? <CloseWhileReady update={update} /> : null;
}

function CloseWhileReady({ update }: { update: UpdateContextValue }) {
  const phase = update.snapshot.state;
  const [question, setQuestion] = useState<Question>(WAITING);
  const [installing, setInstalling] = useState(false);

  const closeForReal = useCallback(() => {
    setQuestion((known) => ({ ...known, mode: "closing" }));
    void destroyWindow().then((closed) => {
      // A window that would not close takes the next request afresh.
      if (!closed) setQuestion(WAITING);
    });
  }, []);

  const onCloseRequested = () => {
    if (question.mode === "waiting" && phase.kind === "ready") {
      setQuestion({ mode: "asking", version: phase.version, blocked: [] });
    } else {
      closeForReal();
    }
  };
  useShellEvent(CLOSE_REQUESTED_EVENT, onCloseRequested, phase.kind === "ready" || question.mode !== "waiting");

  useEffect(() => {
    // The question's words are at hand before the person first closes.
    if (phase.kind === "ready") void i18n.loadNamespaces("pos");
  }, [phase.kind]);

  const asking = question.mode === "asking";
  useEffect(() => {
    if (!asking || installing || phase.kind !== "ready") return undefined;
    const timer = setTimeout(closeForReal, CLOSE_UNANSWERED_MS);
    return () => clearTimeout(timer);
  }, [asking, installing, phase.kind, closeForReal]);

  const install = () => {
    setInstalling(true);
    update
      .install()
      // A successful install ends the till; one that is refused keeps asking, with its reasons.
      .then(
        (answer) => {
          if (!answer.ok) setQuestion((known) => ({ ...known, blocked: answer.blocked }));
        },
        () => undefined,
      )
      .finally(() => setInstalling(false));
  };

  return (
    <ComponentLibrary>
      <Modal.Root opened={asking} onClose={() => setQuestion(WAITING)} centered size="md">
        <Modal.Overlay />
        <Modal.Content>
          <Suspense fallback={null}>
            <CloseQuestion question={question} installing={installing} onInstall={install} onClose={closeForReal} />
          </Suspense>
        </Modal.Content>
      </Modal.Root>
    </ComponentLibrary>
  );
}

function CloseQuestion({
  question,
  installing,
  onInstall,
  onClose,
}: {
  question: Question;
  installing: boolean;
  onInstall: () => void;
  onClose: () => void;
}) {
  const { t } = useTranslation("pos");
  return (
    <Modal.Body className="update-close">
      <Modal.Title className="update-close-title">{t("updates.closeTitle")}</Modal.Title>
      <p>{t("updates.closeBody", { version: question.version })}</p>
      {question.blocked.length > 0 ? <InstallBlockers texts={blockedTexts(t, question.blocked)} role="alert" /> : null}
      <div className="update-actions">
        <button type="button" onClick={onClose}>
          {t("updates.closeWithout")}
        </button>
        <button type="button" className="is-primary" disabled={installing} onClick={onInstall}>
          {t("updates.closeInstall")}
        </button>
      </div>
    </Modal.Body>
  );
}
