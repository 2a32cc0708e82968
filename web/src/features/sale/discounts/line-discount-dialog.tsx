// The discount of one cart line: a percentage, a fixed amount, a price to
// sell it at, or one of the business's rules, with a reason code, a
// preview and, for those who may see it, the line's cost. It is sent through the approval guard and hides while the
// supervisor dialog asks, so the cashier comes back to what they typed.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { CartItem, LineDiscountInput } from "../../../../../contract/server";
import { hasPermission } from "../../../domain/account/permissions";
import { useApprovalGuard } from "../../../platform/approval/approval-guard";
import { ChooserDialog } from "../../../platform/dialogs/chooser-dialog";
import { usePage } from "../../../platform/session/page-objects";
import { amountText, discountEntry, discountPercent, lineGross, ruleDiscount, type DiscountEntry } from "../../../domain/till-core";
import { COST_PERMISSION, CostSection } from "./cost-section";
import { discountLineOf, useDiscountCalls, useDiscountChoices } from "./discount-calls";
import { DiscountFooter, DiscountPreview, ModeChoice, ReasonChoice, RuleList, useDiscountApply, useProblemText } from "./discount-parts";

const MODES = ["percentage", "fixed", "price", "rule"] as const;
type Mode = (typeof MODES)[number];

type Sent = { registerId: string; variantId: string; itemId: string } & Omit<LineDiscountInput, "override">;

export function LineDiscountDialog({
  registerId,
  item,
  liraRate,
  onClose,
}: {
  registerId: string;
  item: CartItem;
  /** The cart's rate when it is priced in lira, else null. */
  liraRate: number | null;
  onClose: () => void;
}) {
  const { t } = useTranslation("pos");
  const { session } = usePage();
  const maySeeCost = hasPermission(
    session((state) => state.user),
    COST_PERMISSION,
  );
  const { applyLine } = useDiscountCalls();
  const { rules, reasons } = useDiscountChoices();
  const guard = useApprovalGuard((input: Sent) => applyLine.mutateAsync(input));
  const problemText = useProblemText();
  const [mode, setMode] = useState<Mode>("price");
  const [texts, setTexts] = useState<Record<Exclude<Mode, "rule">, string>>({ percentage: "", fixed: "", price: "" });
  const [ruleId, setRuleId] = useState<string | null>(null);
  const [reasonCodeId, setReasonCodeId] = useState("");

  const line = discountLineOf(item, liraRate);
  const currency = liraRate !== null ? "LBP" : "USD";
  const gross = lineGross(line);
  const unit = amountText(line.unitPrice, currency);
  const rule = rules.data?.find((r) => r.id === ruleId) ?? null;
  const entry: DiscountEntry | null = mode === "rule" ? null : discountEntry(line, mode, texts[mode]);
  const discount = mode === "rule" ? (rule ? ruleDiscount(line, rule) : 0) : entry?.ok ? entry.discount : 0;
  const allowed = mode === "rule" ? rule !== null : entry?.ok === true;

  const terms =
    mode === "rule" ? (rule ? { type: rule.type, value: Number(rule.value), ruleId: rule.id } : null) : entry?.ok ? entry.request : null;
  const send = terms
    ? () => guard.run({ registerId, variantId: item.variantId, itemId: item.itemId, ...terms, ...(reasonCodeId ? { reasonCodeId } : {}) })
    : null;
  const { busy, apply, failure } = useDiscountApply(send, onClose);

  if (guard.pending) return guard.dialog;
  const typed = (key: Exclude<Mode, "rule">) => ({
    value: texts[key],
    inputMode: "decimal" as const,
    "data-autofocus": true,
    autoFocus: true,
    "aria-invalid": entry !== null && !entry.ok && entry.problem !== "empty",
    onChange: (event: { target: { value: string } }) => setTexts((all) => ({ ...all, [key]: event.target.value })),
    onKeyDown: (event: { key: string }) => {
      if (event.key === "Enter") void apply();
    },
  });
  const problem = entry && !entry.ok ? problemText(entry.problem, amountText(gross, currency)) : null;
  const pack = item.packName;
  return (
    <ChooserDialog
      title={t("discount.title")}
      description={t("discount.description", { name: item.productName, price: unit, quantity: item.quantity })}
      onClose={onClose}
      footer={<DiscountFooter busy={busy} allowed={allowed} onApply={() => void apply()} onCancel={onClose} />}
    >
      <ModeChoice modes={MODES} mode={mode} onChange={setMode} />
      {mode === "percentage" ? (
        <label className="discount-field">
          <span>{t("discount.percent")}</span>
          <input key="percentage" type="text" placeholder={t("discount.percentPlaceholder")} {...typed("percentage")} />
        </label>
      ) : null}
      {mode === "fixed" ? (
        <label className="discount-field">
          <span>{t(liraRate !== null ? "discount.amountLbp" : "discount.amountUsd")}</span>
          <input key="fixed" type="text" placeholder={liraRate !== null ? "0" : "0.00"} {...typed("fixed")} />
        </label>
      ) : null}
      {mode === "price" ? (
        <div className="discount-field">
          <label className="discount-field">
            <span>{pack ? t("discount.sellAtPack", { pack }) : t("discount.sellAt")}</span>
            <input key="price" type="text" placeholder={String(line.unitPrice)} {...typed("price")} />
          </label>
          <span className="chooser-hint">{pack ? t("discount.wasPack", { was: unit, pack }) : t("discount.was", { was: unit })}</span>
          {entry?.ok ? (
            <span className="discount-off">{t("discount.percentOff", { percent: discountPercent(discount, gross) })}</span>
          ) : null}
          {entry && !entry.ok && entry.problem === "notBelowPrice" ? (
            <span className="chooser-error">{t("discount.mustBeLess", { was: unit })}</span>
          ) : null}
        </div>
      ) : null}
      {mode === "rule" ? (
        <RuleList
          rules={rules.data}
          loading={rules.isPending}
          chosen={ruleId}
          currency={currency}
          liraRate={liraRate}
          onChoose={setRuleId}
        />
      ) : null}
      {problem ? (
        <p className="chooser-error" role="alert">
          {problem}
        </p>
      ) : null}
      <ReasonChoice reasons={reasons.data} chosen={reasonCodeId} onChoose={setReasonCodeId} />
      <DiscountPreview gross={gross} discount={discount} currency={currency} />
      {maySeeCost ? <CostSection item={item} /> : null}
      {failure}
    </ChooserDialog>
  );
}
