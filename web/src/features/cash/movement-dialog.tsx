// The dialog of one money movement: a drop, a pay in or a payout. It edits,
// sends, then shows its success lines and closes itself; a refusal leaves it
// open with what was typed, and a box refusal may be recorded anyway once
// by someone who posts the books.
import { Modal } from "@mantine/core";
import "@mantine/core/styles/Paper.css";
import "@mantine/core/styles/Overlay.css";
import "@mantine/core/styles/CloseButton.css";
import "@mantine/core/styles/ModalBase.css";
import "@mantine/core/styles/Modal.css";
import { useEffect, useId, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { PermissionHolder } from "../../domain/account/permissions";
import {
  MOVEMENT_DONE_MS,
  amountBlocksRecord,
  movementRefusal,
  overrideRequest,
  payoutBlocked,
  pressRecord,
  readDrawerAmount,
  type DrawerCurrency,
  type DrawerEventRequest,
  type DrawerOwner,
  type MoneyMovement,
} from "../../domain/till-core/drawer-movement";
import { useLocale } from "../../platform/i18n/locale-store";
import { ComponentLibrary } from "../../platform/theme/component-library";
import { useRecordMovement } from "./record-movement";

export type MovementType = MoneyMovement["type"];

const DIALOG_KEY: Record<MovementType, "drop" | "payIn" | "payout"> = { drop: "drop", pay_in: "payIn", payout: "payout" };

export interface MovementDialogProps {
  type: MovementType;
  owner: DrawerOwner;
  person: PermissionHolder | null;
  offersLira: boolean;
  /** The card's note on the missing right, shown for a permission refusal. */
  notAllowed: string;
  onClose: () => void;
}

type Phase = { at: "editing" } | { at: "sending" } | { at: "done"; queued: boolean };

/** What the dialog says under its fields: a sentence, and the request "Record anyway" repeats. */
interface Problem {
  text: string;
  override: DrawerEventRequest | null;
}

export function MovementDialog({ type, owner, person, offersLira, notAllowed, onClose }: MovementDialogProps) {
  const { t } = useTranslation("pos");
  const language = useLocale((state) => state.locale);
  const { record } = useRecordMovement();
  const [currency, setCurrency] = useState<DrawerCurrency>("USD");
  const [typed, setTyped] = useState("");
  const [notes, setNotes] = useState("");
  const [phase, setPhase] = useState<Phase>({ at: "editing" });
  const [problem, setProblem] = useState<Problem | null>(null);
  const key = `cash.dialog.${DIALOG_KEY[type]}`;

  // The screen may draw again while the success shows: the dialog still closes 1,200 ms after it.
  const close = useRef(onClose);
  close.current = onClose;
  useEffect(() => {
    if (phase.at !== "done") return;
    const timer = window.setTimeout(() => close.current(), MOVEMENT_DONE_MS);
    return () => window.clearTimeout(timer);
  }, [phase]);

  const amount = readDrawerAmount(typed, currency, language);
  const blocked = type === "payout" ? payoutBlocked(typed, notes, currency, language) : amountBlocksRecord(amount);

  const send = async (request: DrawerEventRequest) => {
    if (phase.at !== "editing") return;
    setPhase({ at: "sending" });
    setProblem(null);
    const outcome = await record(request);
    if (outcome.kind === "busy") return;
    if (outcome.kind === "recorded") {
      setPhase({ at: "done", queued: outcome.queued });
      return;
    }
    setPhase({ at: "editing" });
    const refusal = movementRefusal(outcome.failure, person, request.allowNegativeBox === true);
    if (refusal.kind === "notAllowed") setProblem({ text: notAllowed, override: null });
    else
      setProblem({
        text: refusal.text || t(`${key}.failed`),
        override: refusal.kind === "box" && refusal.mayOverride ? overrideRequest(request) : null,
      });
  };

  const press = () => {
    const pressed = pressRecord(owner, { type, typed, currency, notes }, language);
    if ("problem" in pressed) {
      setProblem({
        text: t(pressed.problem === "reasonRequired" ? "cash.dialog.payout.reasonRequired" : "cash.dialog.invalidAmount"),
        override: null,
      });
      return;
    }
    void send(pressed.send);
  };

  const fields = { currency, typed, notes, offersLira, locked: phase.at !== "editing" };
  const changes = {
    currency: (next: DrawerCurrency) => {
      setCurrency(next);
      setTyped("");
    },
    typed: setTyped,
    notes: setNotes,
  };
  // A sign or a zero typed keeps the button disabled: say why at once.
  const notPositive = !amount.ok && amount.problem === "notPositive";
  return (
    <ComponentLibrary>
      <Modal opened onClose={onClose} title={t(`${key}.title`)} centered classNames={{ content: "cash-modal" }} closeOnClickOutside={false}>
        <div className="cash-dialog" data-movement={type}>
          <p className="cash-lead">{t(`${key}.description`)}</p>
          <MovementFields type={type} fields={fields} onChange={changes} />
          {notPositive && !problem ? <p className="cash-hint">{t("cash.dialog.invalidAmount")}</p> : null}
          {problem ? (
            <p className="cash-error" role="alert">
              {problem.text}
            </p>
          ) : null}
          {phase.at === "done" ? (
            <div className="cash-success" role="status">
              <p>{t(`${key}.success`)}</p>
              {phase.queued ? <p>{t("cash.dialog.queued")}</p> : null}
            </div>
          ) : null}
          <div className="cash-dialog-actions">
            <button type="button" className="cash-button is-quiet" onClick={onClose} disabled={phase.at === "sending"}>
              {t("cash.dialog.cancel")}
            </button>
            {problem?.override ? (
              <button
                type="button"
                className="cash-button is-warning"
                onClick={() => void send(problem.override!)}
                disabled={phase.at !== "editing"}
              >
                {t("cash.dialog.recordAnyway")}
              </button>
            ) : null}
            <button type="button" className="cash-button" onClick={press} disabled={blocked || phase.at !== "editing"}>
              {phase.at === "sending" ? t("cash.dialog.recording") : t(`${key}.record`)}
            </button>
          </div>
        </div>
      </Modal>
    </ComponentLibrary>
  );
}

interface FieldValues {
  currency: DrawerCurrency;
  typed: string;
  notes: string;
  offersLira: boolean;
  locked: boolean;
}

interface FieldChanges {
  currency: (currency: DrawerCurrency) => void;
  typed: (typed: string) => void;
  notes: (notes: string) => void;
}

const AMOUNT_LOOK: Record<DrawerCurrency, { label: string; placeholder: string }> = {
  USD: { label: "cash.dialog.amountUsd", placeholder: "0.00" },
  LBP: { label: "cash.dialog.amountLbp", placeholder: "0" },
};

function MovementFields({ type, fields, onChange }: { type: MovementType; fields: FieldValues; onChange: FieldChanges }) {
  const { t } = useTranslation("pos");
  const id = useId();
  const look = AMOUNT_LOOK[fields.currency];
  const payout = type === "payout";
  const notesLabel = payout ? t("cash.dialog.payout.reason") : t(`cash.dialog.${DIALOG_KEY[type]}.notes`);
  const notesPlaceholder = payout
    ? t("cash.dialog.payout.reasonPlaceholder")
    : type === "pay_in"
      ? t("cash.dialog.payIn.notesPlaceholder")
      : t("cash.dialog.notesPlaceholder");
  return (
    <>
      {fields.offersLira ? (
        <div className="cash-field">
          <span id={`${id}-currency`}>{t("cash.dialog.currency")}</span>
          <div className="cash-currencies" role="radiogroup" aria-labelledby={`${id}-currency`}>
            {(["USD", "LBP"] as const).map((code) => (
              <button
                key={code}
                type="button"
                role="radio"
                aria-checked={fields.currency === code}
                className={`cash-currency${fields.currency === code ? " is-chosen" : ""}`}
                disabled={fields.locked}
                onClick={() => onChange.currency(code)}
              >
                {code}
              </button>
            ))}
          </div>
        </div>
      ) : null}
      <label className="cash-field">
        <span>{t(look.label)}</span>
        <input
          type="text"
          inputMode={fields.currency === "USD" ? "decimal" : "numeric"}
          dir="ltr"
          autoComplete="off"
          autoFocus
          name="amount"
          placeholder={look.placeholder}
          value={fields.typed}
          disabled={fields.locked}
          onChange={(event) => onChange.typed(event.target.value)}
        />
      </label>
      <label className="cash-field">
        <span>{notesLabel}</span>
        <input
          type="text"
          name="notes"
          maxLength={500}
          placeholder={notesPlaceholder}
          value={fields.notes}
          disabled={fields.locked}
          onChange={(event) => onChange.notes(event.target.value)}
        />
      </label>
    </>
  );
}
