// The third step of a return: a refund or an exchange, why, which serial
// numbers came back, and what it is worth; then the return is recorded,
// through a supervisor when it is above the cashier's own limit. A second
// press while the first is on its way sends nothing more.
import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { ReturnLookup, ReturnRecorded } from "../../../../contract/server";
import { toServerCallError } from "../../domain/lib/call-error";
import { amountText } from "../../domain/till-core/display";
import { itemsToReturn, remainingQuantity } from "../../domain/till-core/return-lines";
import { RETURN_OVER_LIMIT, returnAmount, returnRequest, type ReturnKind, type ReturnRequest } from "../../domain/till-core/return-refund";
import {
  returnSerialQuestions,
  returnSerialsComplete,
  returnSerialsForRequest,
  type ReturnSerialQuestion,
} from "../../domain/till-core/serials";
import { isApprovalDismissed, useApprovalGuard, type SupervisorOverride } from "../../platform/approval/approval-guard";
import { localeFormat } from "../../platform/format/locale-format";
import { usePage } from "../../platform/session/page-objects";
import type { Chosen } from "./select-step";

export type Ticks = Readonly<Record<string, readonly string[]>>;

export function serialQuestionsOf(sale: ReturnLookup, chosen: Chosen): ReturnSerialQuestion[] {
  const lines = sale.items
    .filter((item) => chosen[item.id] !== undefined)
    .map((item) => ({ ...item, remaining: remainingQuantity(item), returning: chosen[item.id]! }));
  return returnSerialQuestions(lines, sale.serials);
}

export function ConfirmStep(props: {
  sale: ReturnLookup;
  chosen: Chosen;
  registerId: string | null;
  onBack: () => void;
  onRecorded: (recorded: ReturnRecorded, kind: ReturnKind) => void;
}) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const { sale, chosen } = props;
  const [kind, setKind] = useState<ReturnKind>("refund");
  const [reason, setReason] = useState("");
  const [ticks, setTicks] = useState<Ticks>({});
  const [sending, setSending] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const inFlight = useRef(false);
  const questions = serialQuestionsOf(sale, chosen);
  const amount = returnAmount(sale.items, chosen, sale.transaction, kind);
  const usd = amountText(amount.usd, "USD");
  const lbp = amountText(amount.lbp, "LBP");
  const guard = useApprovalGuard(
    ({ override, ...request }: ReturnRequest & { override?: SupervisorOverride }) =>
      override
        ? server.pos.returns.createWithOverride.mutate({
            ...request,
            supervisorPin: override.supervisorPin,
            overrideReason: override.reason,
          })
        : server.pos.returns.create.mutate(request),
    { ownRefusals: { [RETURN_OVER_LIMIT]: t("returns.confirm.approval", { usd, lbp }) } },
  );
  const ready = returnSerialsComplete(questions, ticks);

  const process = () => {
    if (inFlight.current || !ready) return;
    inFlight.current = true;
    setSending(true);
    setFailure(null);
    const request = returnRequest({
      originalTransactionId: sale.transaction.id,
      chosen,
      type: kind,
      reason,
      serials: returnSerialsForRequest(questions, ticks),
      registerId: props.registerId,
    });
    guard.run(request).then(
      (recorded) => props.onRecorded(recorded, kind),
      (error: unknown) => {
        inFlight.current = false;
        setSending(false);
        if (!isApprovalDismissed(error)) setFailure(toServerCallError(error).message || t("returns.confirm.failed"));
      },
    );
  };

  return (
    <section className="returns-card" aria-labelledby="returns-confirm-title">
      <h2 id="returns-confirm-title">{t("returns.confirm.title")}</h2>
      <p className="returns-muted">{t("returns.confirm.description")}</p>
      <fieldset className="returns-kinds">
        <legend>{t("returns.confirm.type")}</legend>
        {(["refund", "exchange"] as const).map((option) => (
          <button key={option} type="button" aria-pressed={kind === option} onClick={() => setKind(option)}>
            {t(`returns.confirm.${option}`)}
          </button>
        ))}
      </fieldset>
      <label className="returns-field">
        <span>{t("returns.confirm.reason")}</span>
        <textarea
          rows={2}
          maxLength={500}
          placeholder={t("returns.confirm.reasonPlaceholder")}
          value={reason}
          onChange={(event) => setReason(event.target.value)}
        />
      </label>
      {questions.map((question) => (
        <SerialQuestion
          key={question.variantId}
          question={question}
          ticked={ticks[question.variantId] ?? []}
          onTicked={(serials) => setTicks({ ...ticks, [question.variantId]: serials })}
        />
      ))}
      <div className="returns-summary">
        <h3>{t("returns.confirm.summary")}</h3>
        <dl>
          <div>
            <dt>{t("returns.confirm.itemsToReturn")}</dt>
            <dd>{localeFormat().formatNumber(itemsToReturn(chosen))}</dd>
          </div>
          <div>
            <dt>{t("returns.confirm.typeLabel")}</dt>
            <dd>{t(`returns.confirm.${kind}`)}</dd>
          </div>
          {reason.trim() ? (
            <div>
              <dt>{t("returns.confirm.reasonLabel")}</dt>
              <dd>{reason.trim()}</dd>
            </div>
          ) : null}
          <div className="is-total">
            <dt>{kind === "refund" ? t("returns.confirm.refundAmount") : t("returns.confirm.exchangeCredit")}</dt>
            <dd data-testid="returns-confirm-amount">
              <bdi>{usd}</bdi> <small>({lbp})</small>
            </dd>
          </div>
        </dl>
        {kind === "exchange" ? <p className="returns-muted">{t("returns.confirm.exchangeNext")}</p> : null}
      </div>
      {failure ? (
        <p className="returns-error" role="alert">
          {failure}
        </p>
      ) : null}
      <div className="returns-actions">
        <button type="button" className="returns-button is-quiet" disabled={sending} onClick={props.onBack}>
          {t("returns.select.back")}
        </button>
        <button type="button" className="returns-button" disabled={sending || !ready} onClick={process}>
          {sending
            ? t("returns.confirm.processing")
            : kind === "refund"
              ? t("returns.confirm.process")
              : t("returns.confirm.processExchange")}
        </button>
      </div>
      {guard.dialog}
    </section>
  );
}

function SerialQuestion(props: { question: ReturnSerialQuestion; ticked: readonly string[]; onTicked: (serials: string[]) => void }) {
  const { t } = useTranslation("pos");
  const { question, ticked } = props;
  const full = ticked.length >= question.maxTicks;
  const text =
    question.count === 1
      ? t("returns.serials.one", { product: question.productName })
      : t("returns.serials.other", { count: localeFormat().formatNumber(question.count), product: question.productName });
  return (
    <fieldset className="returns-serials">
      <legend>{text}</legend>
      {question.exact ? null : <p className="returns-muted">{t("returns.serials.notExact")}</p>}
      {question.serials.map((serial) => {
        const on = ticked.includes(serial);
        return (
          <label key={serial}>
            <input
              type="checkbox"
              checked={on}
              disabled={!on && full}
              onChange={() => props.onTicked(on ? ticked.filter((s) => s !== serial) : [...ticked, serial])}
            />
            <bdi>{serial}</bdi>
          </label>
        );
      })}
    </fieldset>
  );
}
