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
import { ShiftReport } from "../../platform/reports/shift-report";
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

type CloseFacts = ReturnType<typeof useCloseFacts>;

/** What the counted drawer amounts to: the difference from what was expected, and what the reason and approval fields ask. */
function useCloseFigures(facts: CloseFacts, count: DrawerCount, liraApart: boolean) {
  const { t } = useTranslation("pos");
  const summary = facts.summary.data;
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
  return { counted, liraCounted, difference, asks, approval };
}

type CloseFigures = ReturnType<typeof useCloseFigures>;

interface CloseInputs {
  shiftId: string;
  colleagues: boolean;
  figures: CloseFigures;
  reason: string;
  pin: string;
  onFailure: (failure: string | null) => void;
  onClosed: () => void;
}

/**
 * The close itself, behind a supervisor's approval when the server asks for
 * one. An exchange left pending is cancelled first where this cashier may;
 * when that fails the close still goes ahead and says so.
 */
function useClosing(facts: CloseFacts, { shiftId, colleagues, figures, reason, pin, onFailure, onClosed }: CloseInputs) {
  const { t } = useTranslation("pos");
  const { server, session } = usePage();
  const closesAny = session((state) => hasPermission(state.user, "pos.shift.close_any"));
  const guard = useApprovalGuard((input: Parameters<typeof server.pos.shifts.close.mutate>[0]) => server.pos.shifts.close.mutate(input));
  const closing = useMutation({
    mutationKey: procedureKey("pos.shifts.close"),
    meta: { ownsErrors: true },
    mutationFn: async () => {
      if (facts.exchange && (!colleagues || closesAny)) {
        await server.pos.returns.cancelExchange.mutate({ returnId: facts.exchange.id }).catch((error: unknown) => {
          onFailure(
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
        closingCash: Number(figures.counted ?? "0"),
        ...(figures.liraCounted !== null ? { closingCashLbp: Number(figures.liraCounted) } : {}),
        ...(trimmed ? { varianceReason: trimmed } : {}),
        ...(figures.approval.pinShown && pin.trim() ? { supervisorPin: pin.trim() } : {}),
      });
    },
    onMutate: () => onFailure(null),
    onSuccess: onClosed,
    onError: (error) => onFailure(toServerCallError(error).message || t("shiftClose.failed")),
  });
  return { closing, approvalDialog: guard.dialog };
}

/** Whether the count may go on to the review, and the review on to the close. */
function closeGates(
  facts: CloseFacts,
  figures: CloseFigures,
  { unsent, liraApart, closing, reason, pin }: { unsent: number; liraApart: boolean; closing: boolean; reason: string; pin: string },
) {
  const canNext = canReviewCount({
    unsent,
    summary: facts.summary.isPending ? "loading" : facts.summary.isSuccess ? "loaded" : "failed",
    dollarCountGiven: figures.counted !== null,
    liraApart,
    liraCountGiven: figures.liraCounted !== null,
  });
  const canConfirm =
    !closing &&
    canConfirmClose({
      unsent,
      summaryRefused: facts.refused,
      thresholdSet: facts.threshold !== null,
      summaryLoaded: facts.summary.isSuccess,
      approvalNeeded: figures.approval.pinShown,
      reason,
      pin,
    });
  return { canNext, canConfirm };
}

/** Each step's title and lead. */
function stepTexts(t: (key: string) => string): Record<Step, [string, string]> {
  return {
    count: [t("shiftClose.count.title"), t("shiftClose.count.lead")],
    summary: [t("shiftClose.summary.title"), t("shiftClose.summary.lead")],
    closed: [t("shiftClose.closed.title"), t("shiftClose.closed.lead")],
  };
}

/** Leaving the closed shift: the till reads its current shift and its pending exchange again. */
function useFinish(registerId: string, onClose: () => void) {
  const queryClient = useQueryClient();
  return () => {
    void queryClient.invalidateQueries({ queryKey: currentShiftKey(registerId) });
    void queryClient.invalidateQueries({ queryKey: procedureKey("pos.returns.getPending", { registerId }) });
    onClose();
  };
}

export function CloseShiftDialog({ shiftId, registerId, colleagues, offersLira, onClose }: CloseShiftDialogProps) {
  const { t } = useTranslation("pos");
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
  const figures = useCloseFigures(facts, count, liraApart);
  const { closing, approvalDialog } = useClosing(facts, {
    shiftId,
    colleagues,
    figures,
    reason,
    pin,
    onFailure: setFailure,
    onClosed: () => setStep("closed"),
  });

  const { canNext, canConfirm } = closeGates(facts, figures, { unsent, liraApart, closing: closing.isPending, reason, pin });
  const finish = useFinish(registerId, onClose);
  const titles = stepTexts(t);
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
            <SummaryStep facts={facts} figures={figures} reason={reason} pin={pin} onReason={setReason} onPin={setPin} onClose={onClose} />
          ) : null}
          {step === "closed" ? <ClosedStep shiftId={shiftId} /> : null}
          {failure ? (
            <p className="shift-error" role="alert">
              {failure}
            </p>
          ) : null}
          <CloseActions
            step={step}
            canNext={canNext}
            canConfirm={canConfirm}
            closing={closing.isPending}
            onCancel={onClose}
            onNext={() => {
              setFrozenLira(liraApart);
              setStep("summary");
            }}
            onBack={() => setStep("count")}
            onConfirm={() => closing.mutate()}
            onDone={finish}
          />
          {approvalDialog}
        </div>
      </Modal>
    </ComponentLibrary>
  );
}

interface SummaryStepProps {
  facts: CloseFacts;
  figures: CloseFigures;
  reason: string;
  pin: string;
  onReason: (reason: string) => void;
  onPin: (pin: string) => void;
  onClose: () => void;
}

/** The review before closing: what still waits on the register, the figures with the difference, and the approval it needs. */
function SummaryStep({ facts, figures, reason, pin, onReason, onPin, onClose }: SummaryStepProps) {
  const { t } = useTranslation("pos");
  const navigate = useNavigate();
  const summary = facts.summary.data;
  const { counted, liraCounted, difference, asks, approval } = figures;
  return (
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
            <strong>{t("shiftClose.exchange.title")}</strong> {t("shiftClose.exchange.body", { returnNumber: facts.exchange.returnNumber })}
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
        <p className="close-variance">{t("shiftClose.summary.variance", { amount: amountText(difference.combinedVariance, "USD") })}</p>
      ) : null}
      <ApprovalInputs fields={approval} reason={reason} pin={pin} onReason={onReason} onPin={onPin} />
    </>
  );
}

function ClosedStep({ shiftId }: { shiftId: string }) {
  const { t } = useTranslation("pos");
  return (
    <>
      <p className="close-done">
        <strong>{t("shiftClose.closed.success")}</strong> {t("shiftClose.closed.reconciled")}
      </p>
      <ShiftReport shiftId={shiftId} />
    </>
  );
}

interface CloseActionsProps {
  step: Step;
  canNext: boolean;
  canConfirm: boolean;
  /** The close is under way: going back would lose sight of it. */
  closing: boolean;
  onCancel: () => void;
  onNext: () => void;
  onBack: () => void;
  onConfirm: () => void;
  onDone: () => void;
}

/** Each step's way on and back: cancel or review the count, back or confirm the close, done with the report. */
function CloseActions({ step, canNext, canConfirm, closing, onCancel, onNext, onBack, onConfirm, onDone }: CloseActionsProps) {
  const { t } = useTranslation("pos");
  return (
    <div className="shift-dialog-actions">
      {step === "count" ? (
        <>
          <button type="button" className="shift-button is-quiet" onClick={onCancel}>
            {t("shiftClose.cancel")}
          </button>
          <button type="button" className="shift-button" disabled={!canNext} onClick={onNext}>
            {t("shiftClose.next")}
          </button>
        </>
      ) : null}
      {step === "summary" ? (
        <>
          <button type="button" className="shift-button is-quiet" onClick={onBack} disabled={closing}>
            {t("shiftClose.back")}
          </button>
          <button type="button" className="shift-button" disabled={!canConfirm} onClick={onConfirm}>
            {closing ? t("shiftClose.closing") : t("shiftClose.confirm")}
          </button>
        </>
      ) : null}
      {step === "closed" ? (
        <button type="button" className="shift-button" onClick={onDone}>
          {t("shiftClose.done")}
        </button>
      ) : null}
    </div>
  );
}
