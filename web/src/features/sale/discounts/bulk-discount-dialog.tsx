// One discount over several cart lines: a percentage or one of the
// business's rules, previewed as the sum over the lines, and sent as one
// call through the approval guard.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { CartItem, LineDiscountInput } from "../../../../../contract/server";
import { useApprovalGuard } from "../../../platform/approval/approval-guard";
import { ChooserDialog } from "../../../platform/dialogs/chooser-dialog";
import { amountText, bulkDiscount, discountEntry, ruleDiscount } from "../../../domain/till-core";
import { discountLineOf, useDiscountCalls, useDiscountChoices } from "./discount-calls";
import { DiscountFooter, DiscountPreview, ModeChoice, ReasonChoice, RuleList, useDiscountApply, useProblemText } from "./discount-parts";

const MODES = ["percentage", "rule"] as const;
type Mode = (typeof MODES)[number];

type Sent = { registerId: string; itemIds: string[] } & Omit<LineDiscountInput, "override" | "valueLbp">;

export function BulkDiscountDialog({
  registerId,
  items,
  liraRate,
  onClose,
}: {
  registerId: string;
  items: CartItem[];
  /** The cart's rate when it is priced in lira, else null. */
  liraRate: number | null;
  onClose: () => void;
}) {
  const { t } = useTranslation("pos");
  const { applyBulk } = useDiscountCalls();
  const { rules, reasons } = useDiscountChoices();
  const guard = useApprovalGuard((input: Sent) => applyBulk.mutateAsync(input));
  const problemText = useProblemText();
  const [mode, setMode] = useState<Mode>("percentage");
  const [percent, setPercent] = useState("");
  const [ruleId, setRuleId] = useState<string | null>(null);
  const [reasonCodeId, setReasonCodeId] = useState("");

  // Lira only when every chosen line has its lira price.
  const rate = liraRate !== null && items.every((item) => item.unitPriceLbp !== null) ? liraRate : null;
  const currency = rate !== null ? "LBP" : "USD";
  const lines = items.map((item) => discountLineOf(item, rate));
  const rule = rules.data?.find((r) => r.id === ruleId) ?? null;
  // The percentage's checks are a line's: any line gives the same answer for the typed text.
  const entry = lines[0] ? discountEntry(lines[0], "percentage", percent) : null;
  const totals = bulkDiscount(lines, (line) => {
    if (mode === "rule") return rule ? ruleDiscount(line, rule) : 0;
    const own = discountEntry(line, "percentage", percent);
    return own.ok ? own.discount : 0;
  });
  const allowed = mode === "rule" ? rule !== null : entry?.ok === true;

  const terms =
    mode === "rule"
      ? rule && { type: rule.type, value: Number(rule.value), ruleId: rule.id }
      : entry?.ok && { type: "percentage" as const, value: entry.request.value };
  const send = terms
    ? () => guard.run({ registerId, itemIds: items.map((item) => item.itemId), ...terms, ...(reasonCodeId ? { reasonCodeId } : {}) })
    : null;
  const { busy, apply, failure } = useDiscountApply(send, onClose);

  if (guard.pending) return guard.dialog;
  const problem = mode === "percentage" && entry && !entry.ok ? problemText(entry.problem, amountText(totals.gross, currency)) : null;
  return (
    <ChooserDialog
      title={t("discount.bulkTitle", { count: items.length })}
      description={t("discount.bulkDescription")}
      onClose={onClose}
      footer={<DiscountFooter busy={busy} allowed={allowed} onApply={() => void apply()} onCancel={onClose} />}
    >
      <ModeChoice modes={MODES} mode={mode} onChange={setMode} />
      {mode === "percentage" ? (
        <label className="discount-field">
          <span>{t("discount.percent")}</span>
          <input
            type="text"
            inputMode="decimal"
            autoFocus
            data-autofocus
            placeholder={t("discount.percentPlaceholder")}
            aria-invalid={problem !== null}
            value={percent}
            onChange={(event) => setPercent(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter") void apply();
            }}
          />
        </label>
      ) : (
        <RuleList rules={rules.data} loading={rules.isPending} chosen={ruleId} currency={currency} liraRate={rate} onChoose={setRuleId} />
      )}
      {problem ? (
        <p className="chooser-error" role="alert">
          {problem}
        </p>
      ) : null}
      <ReasonChoice reasons={reasons.data} chosen={reasonCodeId} onChoose={setReasonCodeId} />
      <DiscountPreview gross={totals.gross} discount={totals.discount} currency={currency} />
      {failure}
    </ChooserDialog>
  );
}
