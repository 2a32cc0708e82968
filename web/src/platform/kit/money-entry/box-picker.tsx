// The box picker of a tender: the live boxes of the tender's currency whose
// kind suits its method (cash into a cash box or vault, anything else into a
// bank account), named in Arabic in an Arabic interface; before the currency
// and method are known, every box with its currency. When the boxes change
// under it, the chosen box stays while it is still eligible, becomes the only
// eligible one when there is exactly one, and is cleared otherwise.
//
//   const boxes = useTreasuryBoxes();
//   <BoxPicker label="Goes into" boxes={boxes.data} currency={row.currency} method={row.method}
//     direction="receipt" value={row.treasuryAccountId} onChange={(id) => setBox(id)} />
import { useQuery } from "@tanstack/react-query";
import { useEffect, useId, useMemo, useRef } from "react";
import { useTranslation } from "react-i18next";
import type { TreasuryAccount } from "../../../../../contract/server";
import { type BoxChoice, type TenderDirection, boxLabel, eligibleBoxes, isNarrowed, keptBox } from "../../../domain/kit/money-entry/boxes";
import { procedureKey } from "../../server/query-client";
import { usePage } from "../../session/page-objects";
import "./money-entry.css";

const LIVE_BOXES = { isActive: true } as const;

/** The business's live boxes, as every tender form reads them. */
export function useTreasuryBoxes() {
  const { server } = usePage();
  return useQuery<TreasuryAccount[]>({
    queryKey: procedureKey("treasury.list", LIVE_BOXES),
    queryFn: () => server.treasury.list.query(LIVE_BOXES),
  });
}

export interface BoxPickerProps {
  label: string;
  /** The boxes to choose from; undefined while they load. */
  boxes: readonly BoxChoice[] | undefined;
  currency?: string | null;
  method?: string | null;
  direction?: TenderDirection;
  value: string | null;
  onChange: (boxId: string | null) => void;
  /** The empty choice's text (the kit's "Default box" unless given). */
  emptyLabel?: string;
  failed?: boolean;
  disabled?: boolean;
}

export function BoxPicker({ label, boxes, currency, method, direction, value, onChange, emptyLabel, failed, disabled }: BoxPickerProps) {
  const { t, i18n } = useTranslation("admin");
  const id = useId();
  const eligible = useMemo(
    () => (boxes ? eligibleBoxes(boxes, { currency, method }, direction) : undefined),
    [boxes, currency, method, direction],
  );
  const latest = useRef(onChange);
  useEffect(() => {
    latest.current = onChange;
  });
  useEffect(() => {
    if (!eligible) return;
    const kept = keptBox(value, eligible);
    if (kept !== value) latest.current(kept);
  }, [eligible, value]);
  const withCurrency = !isNarrowed({ currency, method });
  return (
    <div className="kit-field kit-box-picker">
      <label htmlFor={id}>{label}</label>
      <select id={id} value={value ?? ""} disabled={disabled || !eligible} onChange={(event) => onChange(event.target.value || null)}>
        <option value="">
          {eligible || failed ? (emptyLabel ?? t("kit.moneyEntry.tenders.defaultBox")) : t("kit.moneyEntry.boxes.loading")}
        </option>
        {(eligible ?? []).map((box) => (
          <option key={box.id} value={box.id}>
            {boxLabel(box, i18n.language, withCurrency)}
          </option>
        ))}
      </select>
      {failed ? (
        <p className="kit-field-error" role="alert">
          {t("kit.moneyEntry.boxes.failed")}
        </p>
      ) : null}
    </div>
  );
}
