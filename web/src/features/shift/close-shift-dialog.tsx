// Closing a shift in three steps: count the drawer, review the figures with
// the difference and whatever approval it needs, then the closed shift's
// report. Nothing closes while a sale or a cash movement is unsent, and a
// refused or failed close keeps everything typed.
import { Modal } from "@mantine/core";
import "@mantine/core/styles/Paper.css";
import "@mantine/core/styles/Overlay.css";
import "@mantine/core/styles/CloseButton.css";
import "@mantine/core/styles/ModalBase.css";
import "@mantine/core/styles/Modal.css";
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { hasPermission } from "../../domain/account/permissions";
import { useApprovalGuard } from "../../platform/approval/approval-guard";
import { unsentBasketLines } from "../../domain/offline/basket/basket";
import { ShiftReport } from "./reports/shift-report";
import { errorCode, toServerCallError } from "../../domain/lib/call-error";
import { procedureKey } from "../../platform/server/query-client";
import { usePage } from "../../platform/session/page-objects";
import { amountText } from "../../domain/till-core/display";
import {
  DEFAULT_DENOMINATIONS,
  LIRA_NOTES,
  canConfirmClose,
  canReviewCount,
  closeDifference,
  varianceAsks,
} from "../../domain/till-core/shift";
import { ComponentLibrary } from "../../platform/theme/component-library";
import { useOutboxStatus } from "../../platform/offline/outbox-status";
import { currentShiftKey } from "../../platform/server/current-shift";
import { CountStep, countedIn, type DrawerCount, type NoteValues } from "./close-count";
import { HeldOrders, Unsent } from "./close-notices";
import { ApprovalInputs, SummaryFigures, type ApprovalFields } from "./close-summary";
import "./shift.css";
import { denominationsQuery, openOrdersQuery, shiftSummaryQuery } from "../../platform/server/queries";

export interface CloseShiftDialogProps {
  shiftId: string;
  registerId: string;
  /** The shift's cashier is not the person closing it. */
  colleagues: boolean;
  offersLira: boolean;
  onClose: () => void;
}

type Step = "count" | "summary" | "closed";

const freshCount = (): DrawerCount => ({ way: "total", totals: { USD: "", LBP: "" }, notes: { USD: {}, LBP: {} } });

const largestFirst = (notes: readonly number[]) => [...notes].sort((a, b) => b - a);

/** The business's dollar notes, else the till's; the lira notes. */
function noteValues(business: number[] | null | undefined): NoteValues {
  const own = (business ?? []).filter((note) => Number.isFinite(note) && note > 0);
  return { USD: largestFirst(own.length > 0 ? own : DEFAULT_DENOMINATIONS), LBP: largestFirst(LIRA_NOTES) };
}

/** The unsent lines of the order on this till's own screen; none when the till's store cannot say. */
function useLocalBasketLines(registerId: string): number {
  const { session, terminal } = usePage();
  const businessId = terminal.use().terminal?.businessId ?? null;
  const cashierId = session((state) => state.user?.id ?? null);
  const lines = useQuery({
    queryKey: ["shift-close", "local-basket", businessId, registerId, cashierId],
    queryFn: () => unsentBasketLines({ businessId: businessId!, registerId, cashierId: cashierId! }),
    enabled: businessId !== null && cashierId !== null,
    retry: false,
  });
  return lines.data ?? 0;
}

function useCloseFacts(shiftId: string, registerId: string) {
  const { server } = usePage();
  const localBasketLines = useLocalBasketLines(registerId);
  const denominations = useQuery({
    ...denominationsQuery(server),
    retry: false,
  });
  const summary = useQuery({
    ...shiftSummaryQuery(server, shiftId),
    retry: false,
  });
  const threshold = useQuery({
    queryKey: procedureKey("business.shiftVarianceApproval.get"),
    queryFn: () => server.business.shiftVarianceApproval.get.query(),
    retry: false,
  });
  const held = useQuery(openOrdersQuery(server, registerId));
  const exchange = useQuery({
    queryKey: procedureKey("pos.returns.getPending", { registerId }),
    queryFn: () => server.pos.returns.getPending.query({ registerId }),
  });
  return {
    summary,
    refused: summary.isError && errorCode(summary.error) === "FORBIDDEN",
    threshold: threshold.data?.usd ?? null,
    held: (held.data ?? []).filter((order) => order.itemCount > 0),
    exchange: exchange.data ?? null,
    notes: noteValues(denominations.data?.value),
    localBasketLines,
  };
}

export function CloseShiftDialog({ shiftId, registerId, colleagues, offersLira, onClose }: CloseShiftDialogProps) {
  const { t } = useTranslation("pos");
  const { server, session } = usePage();
  const navigate = useNavigate();
  const closesAny = session((state) => hasPermission(state.user, "pos.shift.close_any"));
  const queryClient = useQueryClient();
  const facts = useCloseFacts(shiftId, registerId);
  const unsent = useOutboxStatus().unsent;
  const [step, setStep] = useState<Step>("count");
  const [count, setCount] = useState(freshCount);
  const [frozenLira, setFrozenLira] = useState(false);
  const [reason, setReason] = useState("");
  const [pin, setPin] = useState("");
  const [failure, setFailure] = useState<string | null>(null);
  const summary = facts.summary.data;
  const liraApart = step === "count" ? offersLira && summary?.countMode === "per_currency" : frozenLira;
  const counted = countedIn(count, facts.notes, "USD");
  const liraCounted = liraApart ? countedIn(count, facts.notes, "LBP") : null;
  const difference = summary
    ? closeDifference(counted ?? "0", summary.expectedCash, liraCounted, summary.expectedLbp, summary.exchangeRateUsdToLbp)
    : null;
  const asks = difference ? varianceAsks(difference.combinedVariance, facts.threshold) : { reasonField: false, approvalNeeded: false };
  const approval: ApprovalFields = facts.refused
    ? {
        reasonShown: facts.threshold !== null,
        reasonNeeded: false,
        pinShown: false,
        reasonLabel: t("shiftClose.summary.reasonIfOff"),
        threshold: null,
      }
    : {
        reasonShown: asks.reasonField,
        reasonNeeded: asks.approvalNeeded,
        pinShown: asks.approvalNeeded,
        reasonLabel: asks.approvalNeeded ? t("shiftClose.summary.reasonNeeded") : t("shiftClose.summary.reasonOptional"),
        threshold: facts.threshold,
      };

  const guard = useApprovalGuard((input: Parameters<typeof server.pos.shifts.close.mutate>[0]) => server.pos.shifts.close.mutate(input));
  const closing = useMutation({
    mutationKey: procedureKey("pos.shifts.close"),
    meta: { ownsErrors: true },
    mutationFn: async () => {
      if (facts.exchange && (!colleagues || closesAny)) {
        await server.pos.returns.cancelExchange.mutate({ returnId: facts.exchange.id }).catch((error: unknown) => {
          setFailure(
            t("shiftClose.exchange.notCancelled", {
              returnNumber: facts.exchange!.returnNumber,
              message: toServerCallError(error).message,
            }),
          );
        });
      }
      const trimmed = reason.trim();
      return guard.run({
        shiftId,
        closingCash: Number(counted ?? "0"),
        ...(liraCounted !== null ? { closingCashLbp: Number(liraCounted) } : {}),
        ...(trimmed ? { varianceReason: trimmed } : {}),
        ...(approval.pinShown && pin.trim() ? { supervisorPin: pin.trim() } : {}),
      });
    },
    onMutate: () => setFailure(null),
    onSuccess: () => setStep("closed"),
    onError: (error) => setFailure(toServerCallError(error).message || t("shiftClose.failed")),
  });

  const canNext = canReviewCount({
    unsent,
    summary: facts.summary.isPending ? "loading" : facts.summary.isSuccess ? "loaded" : "failed",
    dollarCountGiven: counted !== null,
    liraApart,
    liraCountGiven: liraCounted !== null,
  });
  const canConfirm =
    !closing.isPending &&
    canConfirmClose({
      unsent,
      summaryRefused: facts.refused,
      thresholdSet: facts.threshold !== null,
      summaryLoaded: facts.summary.isSuccess,
      approvalNeeded: approval.pinShown,
      reason,
      pin,
    });
  const finish = () => {
    void queryClient.invalidateQueries({ queryKey: currentShiftKey(registerId) });
    void queryClient.invalidateQueries({ queryKey: procedureKey("pos.returns.getPending", { registerId }) });
    onClose();
  };

  const titles: Record<Step, [string, string]> = {
    count: [t("shiftClose.count.title"), t("shiftClose.count.lead")],
    summary: [t("shiftClose.summary.title"), t("shiftClose.summary.lead")],
    closed: [t("shiftClose.closed.title"), t("shiftClose.closed.lead")],
  };
  return (
    <ComponentLibrary>
      <Modal
        opened
        onClose={step === "closed" ? finish : onClose}
        title={titles[step][0]}
        centered
        size="lg"
        classNames={{ content: "close-modal", body: "close-modal-body" }}
        closeOnClickOutside={false}
        closeOnEscape={step !== "closed"}
      >
        <div className="close-dialog" data-step={step}>
          <p className="shift-lead">{titles[step][1]}</p>
          {step !== "closed" ? <Unsent unsent={unsent} localBasketLines={facts.localBasketLines} /> : null}
          {step === "count" ? (
            <CountStep
              count={count}
              values={facts.notes}
              liraApart={liraApart}
              converted={summary?.countMode === "converted"}
              onChange={setCount}
            />
          ) : null}
          {step === "summary" ? (
            <>
              <div className="close-scroll">
                {facts.held.length > 0 ? (
                  <HeldOrders
                    held={facts.held}
                    onReview={() => {
                      onClose();
                      void navigate({ to: "/open-orders" });
                    }}
                  />
                ) : null}
                {facts.exchange ? (
                  <div className="close-note">
                    <strong>{t("shiftClose.exchange.title")}</strong>{" "}
                    {t("shiftClose.exchange.body", { returnNumber: facts.exchange.returnNumber })}
                  </div>
                ) : null}
                {facts.summary.isPending ? <p className="report-notice">{t("shiftClose.summary.loading")}</p> : null}
                {facts.refused ? <p className="close-note">{t("shiftClose.summary.colleague")}</p> : null}
                {facts.summary.isError && !facts.refused ? (
                  <p className="shift-error">{toServerCallError(facts.summary.error).message || t("shiftClose.summary.failed")}</p>
                ) : null}
                {summary && difference ? (
                  <SummaryFigures summary={summary} counted={counted ?? "0"} liraCounted={liraCounted} difference={difference} />
                ) : null}
              </div>
              {difference && asks.reasonField ? (
                <p className="close-variance">
                  {t("shiftClose.summary.variance", { amount: amountText(difference.combinedVariance, "USD") })}
                </p>
              ) : null}
              <ApprovalInputs fields={approval} reason={reason} pin={pin} onReason={setReason} onPin={setPin} />
            </>
          ) : null}
          {step === "closed" ? (
            <>
              <p className="close-done">
                <strong>{t("shiftClose.closed.success")}</strong> {t("shiftClose.closed.reconciled")}
              </p>
              <ShiftReport shiftId={shiftId} />
            </>
          ) : null}
          {failure ? (
            <p className="shift-error" role="alert">
              {failure}
            </p>
          ) : null}
          <div className="shift-dialog-actions">
            {step === "count" ? (
              <>
                <button type="button" className="shift-button is-quiet" onClick={onClose}>
                  {t("shiftClose.cancel")}
                </button>
                <button
                  type="button"
                  className="shift-button"
                  disabled={!canNext}
                  onClick={() => {
                    setFrozenLira(liraApart);
                    setStep("summary");
                  }}
                >
                  {t("shiftClose.next")}
                </button>
              </>
            ) : null}
            {step === "summary" ? (
              <>
                <button type="button" className="shift-button is-quiet" onClick={() => setStep("count")} disabled={closing.isPending}>
                  {t("shiftClose.back")}
                </button>
                <button type="button" className="shift-button" disabled={!canConfirm} onClick={() => closing.mutate()}>
                  {closing.isPending ? t("shiftClose.closing") : t("shiftClose.confirm")}
                </button>
              </>
            ) : null}
            {step === "closed" ? (
              <button type="button" className="shift-button" onClick={finish}>
                {t("shiftClose.done")}
              </button>
            ) : null}
          </div>
          {guard.dialog}
        </div>
      </Modal>
    </ComponentLibrary>
  );
}
