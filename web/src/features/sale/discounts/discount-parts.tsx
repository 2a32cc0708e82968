// The pieces the line and bulk discount dialogs share: the choice of mode,
// the list of rules, the reason code, the preview and the footer.
import { useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { DiscountRule, ReasonCode } from "../../../../../contract/server";
import { isApprovalDismissed } from "../../../platform/approval/approval-guard";
import { failureText } from "../use-cart";
import { amountText, ruleTerms, type DiscountProblem } from "../../../domain/till-core";
import { type Currency } from "../../../../../contract/rules/currency";
import "./discounts.css";

export function ModeChoice<M extends string>({ modes, mode, onChange }: { modes: readonly M[]; mode: M; onChange: (mode: M) => void }) {
  const { t } = useTranslation("pos");
  return (
    <div className="discount-modes" role="radiogroup" aria-label={t("discount.mode.label")}>
      {modes.map((m) => (
        <button key={m} type="button" role="radio" aria-checked={m === mode} className="discount-mode" onClick={() => onChange(m)}>
          {t(`discount.mode.${m}`)}
        </button>
      ))}
    </div>
  );
}

function ruleValueText(rule: DiscountRule, currency: Currency, liraRate: number | null): string {
  if (rule.type === "percentage") return `${Number(rule.value)}%`;
  if (rule.type === "fixed") return amountText(ruleTerms(rule, liraRate).value, currency);
  return rule.type;
}

export function RuleList({
  rules,
  loading,
  chosen,
  currency,
  liraRate,
  onChoose,
}: {
  rules: DiscountRule[] | undefined;
  loading: boolean;
  chosen: string | null;
  currency: Currency;
  liraRate: number | null;
  onChoose: (id: string) => void;
}) {
  const { t } = useTranslation("pos");
  if (loading) return <p className="chooser-hint">{t("discount.rulesLoading")}</p>;
  if (!rules || rules.length === 0) return <p className="chooser-hint">{t("discount.noRules")}</p>;
  return (
    <div className="discount-rules" role="radiogroup" aria-label={t("discount.mode.rule")}>
      {rules.map((rule) => {
        const cap = ruleTerms(rule, liraRate).cap;
        return (
          <button
            key={rule.id}
            type="button"
            role="radio"
            aria-checked={rule.id === chosen}
            className="discount-rule"
            onClick={() => onChoose(rule.id)}
          >
            <span>{rule.name}</span>
            <span className="discount-rule-value" dir="ltr">
              {ruleValueText(rule, currency, liraRate)}
              {cap !== null ? ` (${t("discount.ruleMax", { amount: amountText(cap, currency) })})` : ""}
            </span>
          </button>
        );
      })}
    </div>
  );
}

export function ReasonChoice({
  reasons,
  chosen,
  onChoose,
}: {
  reasons: ReasonCode[] | undefined;
  chosen: string;
  onChoose: (id: string) => void;
}) {
  const { t } = useTranslation("pos");
  return (
    <label className="discount-field">
      <span>{t("discount.reason")}</span>
      <select value={chosen} onChange={(event) => onChoose(event.target.value)}>
        <option value="">{t("discount.reasonPlaceholder")}</option>
        {(reasons ?? []).map((r) => (
          <option key={r.id} value={r.id}>
            {r.description ? `${r.code} - ${r.description}` : r.code}
          </option>
        ))}
      </select>
    </label>
  );
}

export function DiscountPreview({ gross, discount, currency }: { gross: number; discount: number; currency: Currency }) {
  const { t } = useTranslation("pos");
  if (!(discount > 0)) return null;
  return (
    <section className="discount-preview" aria-label={t("discount.preview")}>
      <h3>{t("discount.preview")}</h3>
      <dl>
        <div>
          <dt>{t("discount.original")}</dt>
          <dd dir="ltr">{amountText(gross, currency)}</dd>
        </div>
        <div>
          <dt>{t("discount.discount")}</dt>
          <dd dir="ltr">{amountText(discount, currency, "-")}</dd>
        </div>
        <div className="discount-new">
          <dt>{t("discount.newPrice")}</dt>
          <dd dir="ltr">{amountText(Math.max(0, gross - discount), currency)}</dd>
        </div>
      </dl>
    </section>
  );
}

/** The words for a typed discount that cannot be sent; an empty field needs none. */
export function useProblemText() {
  const { t } = useTranslation("pos");
  return (problem: DiscountProblem | null, gross: string): string | null =>
    problem === null || problem === "empty" || problem === "notBelowPrice" ? null : t(`discount.problem.${problem}`, { gross });
}

export function DiscountFooter({
  busy,
  allowed,
  onApply,
  onCancel,
  extra,
}: {
  busy: boolean;
  allowed: boolean;
  onApply: () => void;
  onCancel: () => void;
  extra?: ReactNode;
}) {
  const { t } = useTranslation("pos");
  return (
    <>
      {extra}
      <button type="button" className="chooser-secondary" onClick={onCancel}>
        {t("discount.cancel")}
      </button>
      <button type="button" className="chooser-primary" disabled={!allowed || busy} onClick={onApply}>
        {busy ? t("discount.applying") : t("discount.apply")}
      </button>
    </>
  );
}

/**
 * A dialog's one discount call: busy while it runs, so a double press sends
 * it once; closes the dialog when it went through, and keeps the server's
 * words when it did not. A cancelled approval leaves the dialog as it was.
 * `send` is null while there is nothing valid to send.
 */
export function useDiscountApply(send: (() => Promise<unknown>) | null, onClose: () => void) {
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const apply = async () => {
    if (busy || !send) return;
    setBusy(true);
    setFailure(null);
    try {
      await send();
      onClose();
    } catch (error) {
      if (!isApprovalDismissed(error)) setFailure(failureText(error));
    } finally {
      setBusy(false);
    }
  };
  const shown = failure ? (
    <p className="chooser-error" role="alert">
      {failure}
    </p>
  ) : null;
  return { busy, apply, failure: shown };
}
