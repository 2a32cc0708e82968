// The void of a sale: the reason, then the void itself, sent by the person
// when they may void, else straight to a supervisor's approval; a void over
// the person's limit goes to the supervisor too. The transaction detail and
// the deliveries screen both open it. Once the sale is voided the lists of
// transactions are read again and the caller is told.
import { useQueryClient } from "@tanstack/react-query";
import { useRef, useState, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { hasPermission } from "../../domain/account/permissions";
import { ServerCallError, toServerCallError } from "../../domain/lib/call-error";
import { voidReasonReady } from "../../domain/till-core/transactions";
import { isApprovalDismissed, useApprovalGuard, type SupervisorOverride } from "../approval/approval-guard";
import { ChooserDialog } from "../dialogs/chooser-dialog";
import { localeFormat } from "../format/locale-format";
import { toast } from "../notify/toast-store";
import { usePage } from "../session/page-objects";
import "./void-dialog.css";

/** The sale to void, as both lists and the detail carry it. */
export interface VoidTarget {
  id: string;
  transactionNumber: string;
  totalUsd: string;
}

// Refusals the supervisor may approve, known by their code: the person may
// not void at all, or not this much.
const NEEDS_SUPERVISOR = "VOID_NEEDS_SUPERVISOR";
const OVER_LIMIT = "VOID_OVER_LIMIT";

/** Every list and detail of transactions reads again after a void. */
export const TRANSACTION_QUERY_ROOTS = [
  "pos.transactions.listByShift",
  "pos.transactions.list",
  "pos.transactions.stats",
  "pos.transactions.getWithItems",
  "pos.transactions.lastCompletedSale",
] as const;

// Without words of its own: the dialog's description says why, and no limit was met.
const needsSupervisor = () => new ServerCallError("", { local: true, data: { domainCode: NEEDS_SUPERVISOR } });

export function VoidDialog({ sale, onVoided, onClose }: { sale: VoidTarget; onVoided: () => void; onClose: () => void }) {
  const { t } = useTranslation("pos");
  const { server, session } = usePage();
  const queryClient = useQueryClient();
  const user = session((state) => state.user);
  const mayVoid = hasPermission(user, "pos.sale.void");
  const [reason, setReason] = useState("");
  const [failure, setFailure] = useState<string | null>(null);
  const [sending, setSending] = useState(false);
  // Two presses in one moment send one void.
  const inFlight = useRef(false);
  const fmt = localeFormat();
  const guard = useApprovalGuard<{ reason: string }, unknown>(
    ({ reason: why, override }: { reason: string; override?: SupervisorOverride }) => {
      const input = { originalTransactionId: sale.id, reason: why };
      if (override) {
        return server.pos.void.createWithOverride.mutate({
          ...input,
          supervisorPin: override.supervisorPin,
          overrideReason: override.reason,
        });
      }
      if (!mayVoid) return Promise.reject(needsSupervisor());
      return server.pos.void.create.mutate(input);
    },
    {
      headline: `${t("voidDialog.title")}: ${sale.transactionNumber} (${fmt.formatUsdFromString(sale.totalUsd)})`,
      ownRefusals: { [NEEDS_SUPERVISOR]: t("voidDialog.needsSupervisor"), [OVER_LIMIT]: t("voidDialog.overLimit") },
    },
  );
  const ready = voidReasonReady(reason) && !sending;

  const confirm = () => {
    if (!ready || inFlight.current) return;
    inFlight.current = true;
    setSending(true);
    setFailure(null);
    guard.run({ reason: reason.trim() }).then(
      async () => {
        toast.success(t("voidDialog.done"));
        await Promise.all(TRANSACTION_QUERY_ROOTS.map((root) => queryClient.invalidateQueries({ queryKey: [root] })));
        onVoided();
      },
      (error: unknown) => {
        inFlight.current = false;
        setSending(false);
        if (!isApprovalDismissed(error)) setFailure(toServerCallError(error).message);
      },
    );
  };
  const onKey = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== "Enter" || event.shiftKey) return;
    event.preventDefault();
    confirm();
  };

  return (
    <>
      <ChooserDialog
        title={t("voidDialog.title")}
        description={<bdi>{sale.transactionNumber}</bdi>}
        onClose={onClose}
        footer={
          <>
            <button type="button" className="chooser-secondary" onClick={onClose}>
              {t("voidDialog.cancel")}
            </button>
            <button type="button" className="chooser-primary void-confirm" disabled={!ready} onClick={confirm}>
              {t("voidDialog.confirm")}
            </button>
          </>
        }
      >
        <p className="chooser-warning">{t("voidDialog.warning")}</p>
        <label className="chooser-field">
          <span>{t("voidDialog.reason")}</span>
          <textarea
            data-autofocus
            rows={3}
            maxLength={500}
            value={reason}
            placeholder={t("voidDialog.reasonPlaceholder")}
            onChange={(event) => setReason(event.target.value)}
            onKeyDown={onKey}
          />
        </label>
        {failure ? (
          <p className="chooser-error" role="alert">
            {t("voidDialog.failed")} {failure}
          </p>
        ) : null}
      </ChooserDialog>
      {guard.dialog}
    </>
  );
}
