// The payment-terms picker: "Not set", the business's terms (by name, in
// Arabic in an Arabic interface, with their days) and "Custom" with a number
// of days from 0 to 365. A business with no terms (or whose terms could not
// be read) gets a plain days field, its placeholder naming the default
// term's days (given by the screen) or "On receipt". The value is a number of days or null. The
// terms are read once per five minutes and a failed read is not retried:
// the plain field still works.
//
//   <PaymentTermsPicker label="Payment terms" value={days} onChange={setDays} />
import { useQuery } from "@tanstack/react-query";
import { useId, useState } from "react";
import { useTranslation } from "react-i18next";
import type { PaymentTerm } from "../../../../../contract/server";
import { choiceForDays, readTermDays, termName } from "../../../domain/kit/money-entry/payment-terms";
import { procedureKey } from "../../server/query-client";
import { usePage } from "../../session/page-objects";
import "./money-entry.css";

export const PAYMENT_TERMS_STALE_MS = 300_000;

export function usePaymentTerms() {
  const { server } = usePage();
  return useQuery<PaymentTerm[]>({
    queryKey: procedureKey("accounting.paymentTerms.list"),
    queryFn: () => server.accounting.paymentTerms.list.query(),
    staleTime: PAYMENT_TERMS_STALE_MS,
    retry: false,
  });
}

export interface PaymentTermsPickerProps {
  label: string;
  value: number | null;
  onChange: (days: number | null) => void;
  /** The default term's days, named by the plain field's placeholder ("On receipt" without). */
  defaultDays?: number | null;
  disabled?: boolean;
}

function DaysField({
  id,
  label,
  value,
  placeholder,
  onChange,
  disabled,
}: {
  id: string;
  label: string;
  value: number | null;
  placeholder?: string;
  onChange: (days: number | null) => void;
  disabled?: boolean;
}) {
  const { t } = useTranslation("admin");
  const [typed, setTyped] = useState(value === null ? "" : String(value));
  const [shownFor, setShownFor] = useState(value);
  // A value set from outside (a chosen party's terms) shows in the field.
  if (shownFor !== value) {
    setShownFor(value);
    if (readTermDays(typed) !== value) setTyped(value === null ? "" : String(value));
  }
  const read = readTermDays(typed);
  const errorId = `${id}-error`;
  return (
    <>
      <label htmlFor={id}>{label}</label>
      <input
        id={id}
        inputMode="numeric"
        value={typed}
        placeholder={placeholder}
        disabled={disabled}
        aria-invalid={read === "invalid"}
        aria-describedby={read === "invalid" ? errorId : undefined}
        onChange={(event) => {
          setTyped(event.target.value);
          const days = readTermDays(event.target.value);
          if (days !== "invalid") {
            setShownFor(days);
            onChange(days);
          }
        }}
      />
      {read === "invalid" ? (
        <p id={errorId} className="kit-field-error" role="alert">
          {t("kit.moneyEntry.terms.invalid")}
        </p>
      ) : null}
    </>
  );
}

export function PaymentTermsPicker({ label, value, onChange, defaultDays = null, disabled }: PaymentTermsPickerProps) {
  const { t, i18n } = useTranslation("admin");
  const id = useId();
  const terms = usePaymentTerms();
  const list = terms.data ?? [];
  const [custom, setCustom] = useState(false);
  if (terms.isPending) {
    return (
      <div className="kit-field kit-terms-picker">
        <label htmlFor={id}>{label}</label>
        <select id={id} disabled />
      </div>
    );
  }
  if (list.length === 0) {
    const placeholder = defaultDays === null ? t("kit.moneyEntry.terms.onReceipt") : t("kit.moneyEntry.terms.days", { count: defaultDays });
    return (
      <div className="kit-field kit-terms-picker">
        <DaysField id={id} label={label} value={value} placeholder={placeholder} onChange={onChange} disabled={disabled} />
      </div>
    );
  }
  const choice = custom && value !== null ? { kind: "custom" as const } : choiceForDays(value, list);
  const selected = choice.kind === "term" ? choice.term.id : choice.kind === "custom" || custom ? "custom" : "";
  return (
    <div className="kit-field kit-terms-picker">
      <label htmlFor={id}>{label}</label>
      <select
        id={id}
        value={selected}
        disabled={disabled}
        onChange={(event) => {
          const picked = event.target.value;
          setCustom(picked === "custom");
          if (picked === "") onChange(null);
          else if (picked !== "custom") onChange(list.find((term) => term.id === picked)!.days);
        }}
      >
        <option value="">{t("kit.moneyEntry.terms.notSet")}</option>
        {list.map((term) => (
          <option key={term.id} value={term.id}>
            {t("kit.moneyEntry.terms.term", { name: termName(term, i18n.language), count: term.days })}
          </option>
        ))}
        <option value="custom">{t("kit.moneyEntry.terms.custom")}</option>
      </select>
      {selected === "custom" ? (
        <DaysField id={`${id}-days`} label={t("kit.moneyEntry.terms.customDays")} value={value} onChange={onChange} disabled={disabled} />
      ) : null}
    </div>
  );
}
