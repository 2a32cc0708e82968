// The last step of a return: what was recorded and, for a refund, what to
// hand back and how; for an exchange, the credit the next sale spends, the
// way to that sale, or the exchange turned into a refund after all. The
// register's pending exchange is read again whichever way the cashier goes.
import { useQueryClient } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { ReturnRecorded, ReturnRefundLeg } from "../../../../contract/server";
import { toServerCallError } from "../../domain/lib/call-error";
import { amountText } from "../../domain/till-core/display";
import { handBackRows, type ReturnKind } from "../../domain/till-core/return-refund";
import { usePage } from "../../platform/session/page-objects";
import { pendingExchangeKey } from "../../platform/session/pending-exchange";

export interface Completed {
  recorded: ReturnRecorded;
  kind: ReturnKind;
  /** What is handed back: the return's own legs, or those of the exchange once cancelled. */
  legs: ReturnRefundLeg[];
}

export function CompleteStep(props: {
  done: Completed;
  registerId: string | null;
  onRefunded: (legs: ReturnRefundLeg[]) => void;
  onNewReturn: () => void;
}) {
  const { t } = useTranslation("pos");
  const { recorded, kind } = props.done;
  return (
    <section className="returns-card" aria-labelledby="returns-complete-title">
      <h2 id="returns-complete-title">{t("returns.complete.title")}</h2>
      <p className="returns-muted">{kind === "refund" ? t("returns.complete.refundDone") : t("returns.complete.exchangeDone")}</p>
      <dl className="returns-summary-list">
        <div>
          <dt>{t("returns.complete.returnNumber")}</dt>
          <dd>
            <bdi>{recorded.returnNumber}</bdi>
          </dd>
        </div>
        {recorded.creditNoteNumber ? (
          <div>
            <dt>{t("returns.complete.creditNote")}</dt>
            <dd>
              <bdi>{recorded.creditNoteNumber}</bdi>
            </dd>
          </div>
        ) : null}
        {kind === "refund" ? (
          <div>
            <dt>{t("returns.complete.status")}</dt>
            <dd>{t(`returns.status.${recorded.status}`, { defaultValue: recorded.status })}</dd>
          </div>
        ) : (
          <div>
            <dt>{t("returns.complete.type")}</dt>
            <dd>{t("returns.complete.exchange")}</dd>
          </div>
        )}
        <div className="is-total">
          <dt>{kind === "refund" ? t("returns.complete.refundAmount") : t("returns.complete.exchangeCredit")}</dt>
          <dd data-testid="returns-complete-amount">
            <bdi>{amountText(recorded.refundAmountUsd, "USD")}</bdi> <small>({amountText(recorded.refundAmountLbp, "LBP")})</small>
          </dd>
        </div>
      </dl>
      {kind === "refund" ? (
        <>
          <HandBack legs={props.done.legs} />
          <div className="returns-actions">
            <button type="button" className="returns-button" onClick={props.onNewReturn}>
              {t("returns.complete.newReturn")}
            </button>
          </div>
        </>
      ) : (
        <ExchangeWays returnId={recorded.id} registerId={props.registerId} onRefunded={props.onRefunded} />
      )}
    </section>
  );
}

function HandBack({ legs }: { legs: ReturnRefundLeg[] }) {
  const { t } = useTranslation("pos");
  const rows = handBackRows(legs);
  if (rows.length === 0) return null;
  return (
    <div className="returns-hand-back">
      <h3>{t("returns.complete.handBack")}</h3>
      <dl>
        {rows.map((row) => (
          <div key={row.kind === "cash" ? `cash-${row.currency}` : row.kind}>
            <dt>
              {row.kind === "cash"
                ? t("returns.complete.cashIn", { currency: row.currency })
                : row.kind === "card"
                  ? t("returns.complete.card")
                  : t("returns.complete.account")}
            </dt>
            <dd>
              <bdi>{amountText(row.amount, row.kind === "cash" && row.currency === "LBP" ? "LBP" : "USD")}</bdi>
            </dd>
          </div>
        ))}
      </dl>
    </div>
  );
}

function ExchangeWays(props: { returnId: string; registerId: string | null; onRefunded: (legs: ReturnRefundLeg[]) => void }) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const queryClient = useQueryClient();
  const navigate = useNavigate();
  const [busy, setBusy] = useState<"sale" | "cancel" | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const inFlight = useRef(false);
  const reread = () =>
    props.registerId === null ? Promise.resolve() : queryClient.invalidateQueries({ queryKey: pendingExchangeKey(props.registerId) });

  const toSale = () => {
    if (inFlight.current) return;
    inFlight.current = true;
    setBusy("sale");
    void reread().finally(() => void navigate({ to: "/sale" }));
  };
  const cancel = () => {
    if (inFlight.current) return;
    inFlight.current = true;
    setBusy("cancel");
    setFailure(null);
    server.pos.returns.cancelExchange.mutate({ returnId: props.returnId }).then(
      (answer) => {
        void reread();
        props.onRefunded(answer.refundLegs);
      },
      (error: unknown) => {
        void reread();
        inFlight.current = false;
        setBusy(null);
        setFailure(toServerCallError(error).message || t("returns.complete.cancelFailed"));
      },
    );
  };
  return (
    <>
      {failure ? (
        <p className="returns-error" role="alert">
          {failure}
        </p>
      ) : null}
      <div className="returns-actions">
        <button type="button" className="returns-button is-quiet" disabled={busy !== null} onClick={cancel}>
          {busy === "cancel" ? t("returns.complete.cancelling") : t("returns.complete.cancelExchange")}
        </button>
        <button type="button" className="returns-button" disabled={busy !== null} onClick={toSale}>
          {t("returns.complete.toExchangeSale")}
        </button>
      </div>
    </>
  );
}
