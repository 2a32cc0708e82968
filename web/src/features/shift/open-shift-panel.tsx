// The open-shift panel: what the till shows instead of its screen while the
// register has no shift. The cashier types the float the drawer starts with,
// in dollars and, where the business offers lira, in lira; a refused amount
// is explained under its field and nothing is sent.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { Link } from "@tanstack/react-router";
import { useId, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { hasPermission } from "../../domain/account/permissions";
import { errorCode, toServerCallError } from "../../domain/lib/call-error";
import { procedureKey } from "../../platform/server/query-client";
import { usePage } from "../../platform/session/page-objects";
import { useBusinessFormat } from "../../platform/format/currency-config";
import { liraFeaturesOffered } from "../../../../contract/rules/currency";
import { readOpeningFloat, type FloatCurrency, type OpeningFloat } from "../../domain/till-core/shift";
import { currentShiftKey } from "../../platform/server/current-shift";
import "./shift.css";

export interface OpenShiftPanelProps {
  registerId: string;
  /** Whether the business offers lira beside dollars. */
  offersLira: boolean;
  /** Called with the new shift's id once it is open. */
  onOpened: (shiftId: string) => void;
}

/** Whether the business offers lira beside dollars. */
export function useOffersLira(): boolean {
  return useBusinessFormat((state) => liraFeaturesOffered(state.currency, true));
}

const EXAMPLES: Record<FloatCurrency, string> = { USD: "150.00", LBP: "4475000" };

export function OpenShiftPanel({ registerId, offersLira, onOpened }: OpenShiftPanelProps) {
  const { t } = useTranslation("pos");
  const { server, session } = usePage();
  const user = session((state) => state.user);
  const queryClient = useQueryClient();
  const [typed, setTyped] = useState<Record<FloatCurrency, string>>({ USD: "", LBP: "" });
  const [checked, setChecked] = useState(false);
  const dollars = readOpeningFloat(typed.USD, "USD");
  const lira = readOpeningFloat(typed.LBP, "LBP");
  const refreshShift = () => queryClient.invalidateQueries({ queryKey: currentShiftKey(registerId) });
  // The mutation's pending state reaches the button only on the next render:
  // a second press before it would open the shift twice.
  const sending = useRef(false);

  const opening = useMutation({
    mutationKey: procedureKey("pos.shifts.open"),
    meta: { ownsErrors: true },
    mutationFn: (amounts: { usd: string; lbp: string }) =>
      server.pos.shifts.open.mutate({
        registerId,
        cashierId: user?.id ?? "",
        openingCash: Number(amounts.usd),
        ...(offersLira ? { openingCashLbp: Number(amounts.lbp) } : {}),
      }),
    onSuccess: async ({ id }) => {
      setTyped({ USD: "", LBP: "" });
      setChecked(false);
      onOpened(id);
      await refreshShift();
    },
    onError: (error) => {
      // Someone opened a shift on this register meanwhile: follow it.
      if (errorCode(error) === "CONFLICT") void refreshShift();
    },
  });

  const submit = () => {
    setChecked(true);
    if (sending.current || !dollars.ok || (offersLira && !lira.ok)) return;
    sending.current = true;
    opening.mutate(
      { usd: dollars.amount, lbp: lira.ok ? lira.amount : "0" },
      {
        onSettled: () => {
          sending.current = false;
        },
      },
    );
  };
  const refusal = (outcome: OpeningFloat, currency: FloatCurrency) =>
    checked && !outcome.ok ? t(`shift.open.refusal.${outcome.refusal}`, { example: EXAMPLES[currency] }) : null;

  return (
    <div className="shift-screen">
      <form
        className="shift-card"
        noValidate
        onSubmit={(event) => {
          event.preventDefault();
          submit();
        }}
      >
        <h1 className="shift-title">{t("shift.open.title")}</h1>
        <p className="shift-lead">{t("shift.open.lead")}</p>
        <FloatField
          label={t("shift.open.openingUsd")}
          placeholder="0.00"
          value={typed.USD}
          error={refusal(dollars, "USD")}
          onChange={(value) => setTyped((was) => ({ ...was, USD: value }))}
          autoFocus
        />
        {offersLira ? (
          <FloatField
            label={t("shift.open.openingLbp")}
            placeholder="0"
            value={typed.LBP}
            error={refusal(lira, "LBP")}
            onChange={(value) => setTyped((was) => ({ ...was, LBP: value }))}
          />
        ) : null}
        {opening.isError ? (
          <p className="shift-error" role="alert">
            {toServerCallError(opening.error).message}
          </p>
        ) : null}
        <button type="submit" className="shift-button" disabled={opening.isPending}>
          {opening.isPending ? t("shift.open.opening") : t("shift.open.submit")}
        </button>
        <div className="shift-ways-out">
          {hasPermission(user, "pos.menu.reports") ? (
            <Link to="/reports" className="shift-link">
              {t("shift.open.viewReports")}
            </Link>
          ) : null}
          {hasPermission(user, "admin.dashboard.view") ? (
            <Link to="/home" className="shift-link">
              {t("shift.open.skip")}
            </Link>
          ) : null}
        </div>
      </form>
    </div>
  );
}

interface FloatFieldProps {
  label: string;
  placeholder: string;
  value: string;
  error: string | null;
  onChange: (value: string) => void;
  autoFocus?: boolean;
}

// Plain text with a decimal keypad: a number field would read "abc" as empty
// and "1e9" as a thousand million without a word.
function FloatField({ label, placeholder, value, error, onChange, autoFocus }: FloatFieldProps) {
  const id = useId();
  return (
    <div className="shift-field">
      <label htmlFor={id}>{label}</label>
      <input
        id={id}
        type="text"
        inputMode="decimal"
        autoComplete="off"
        dir="ltr"
        placeholder={placeholder}
        value={value}
        aria-invalid={error ? true : undefined}
        aria-describedby={error ? `${id}-error` : undefined}
        onChange={(event) => onChange(event.target.value)}
        autoFocus={autoFocus}
      />
      {error ? (
        <p id={`${id}-error`} className="shift-error" role="alert">
          {error}
        </p>
      ) : null}
    </div>
  );
}
