// The tender rows of a receipt or a payment form: method, currency, amount,
// rate (lira rows), box ("Goes into" or "Paid from") and reference, each row
// with its dollar worth, and the tender total under them. "Paid in more than
// one currency" turns the one row into several, with "Add a currency" and
// "Remove this tender"; turning it off keeps the first row. Given the amount
// due, the rows also offer "Pay in full" and say what is still owed.
//
//   <TenderRows direction="receipt" rows={tenders} onChange={setTenders} defaultRate={rate}
//     methods={["cash", "cheque", "transfer"]} boxes={boxes.data} />
import { useId, useLayoutEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { type Decimal, decimalToText } from "../../../domain/decimal";
import type { BoxChoice, TenderDirection } from "../../../domain/kit/money-entry/boxes";
import {
  AMOUNT_DECIMALS,
  RATE_DECIMALS,
  type TenderRow,
  type TenderRowChange,
  acceptsTyping,
  changeTenderRow,
  newTenderRow,
  payInFull,
  removeTenderRow,
  rowWorth,
  settleStatus,
} from "../../../domain/kit/money-entry/tender-rows";
import { tendersTotal } from "../../../domain/kit/money-entry/tender-worth";
import { localeFormat } from "../../format/locale-format";
import { randomUuid } from "../../../domain/lib/random-id";
import { BoxPicker } from "./box-picker";
import "./money-entry.css";

/** The methods the kit names; a screen offers the ones its money moves by. */
export type TenderMethod = "cash" | "cheque" | "transfer" | "bank" | "card";

export interface TenderRowsProps {
  direction: TenderDirection;
  rows: readonly TenderRow[];
  onChange: (rows: TenderRow[]) => void;
  methods: readonly TenderMethod[];
  /** Lira per dollar, for rows switched to lira. */
  defaultRate: string;
  boxes: readonly BoxChoice[] | undefined;
  boxesFailed?: boolean;
  /** What the rows are to settle, in dollars; with it come "Pay in full" and the settle status. */
  due?: Decimal;
  /** Makes row keys (random unless a test gives its own). */
  newKey?: () => string;
  disabled?: boolean;
}

function RowFields({
  row,
  props,
  onRow,
  onRemove,
}: {
  row: TenderRow;
  props: TenderRowsProps;
  onRow: (change: TenderRowChange) => void;
  onRemove: (() => void) | null;
}) {
  const { t } = useTranslation("admin");
  const { formatUsdFromString } = localeFormat();
  const id = useId();
  const field = (name: string) => `${id}-${name}`;
  const receipt = props.direction === "receipt";
  return (
    <fieldset className="kit-tender-row" disabled={props.disabled}>
      <div className="kit-field">
        <label htmlFor={field("method")}>{t("kit.moneyEntry.tenders.method")}</label>
        <select id={field("method")} value={row.method} onChange={(event) => onRow({ method: event.target.value })}>
          {props.methods.map((method) => (
            <option key={method} value={method}>
              {t(`kit.moneyEntry.tenders.methods.${method}`)}
            </option>
          ))}
        </select>
      </div>
      <div className="kit-field">
        <label htmlFor={field("currency")}>{t("kit.moneyEntry.tenders.currency")}</label>
        <select
          id={field("currency")}
          value={row.currency}
          onChange={(event) => onRow({ currency: event.target.value === "LBP" ? "LBP" : "USD" })}
        >
          <option value="USD">USD</option>
          <option value="LBP">LBP</option>
        </select>
      </div>
      <div className="kit-field">
        <label htmlFor={field("amount")}>
          {t(receipt ? "kit.moneyEntry.tenders.amountReceived" : "kit.moneyEntry.tenders.amountPaid")}
        </label>
        <input
          id={field("amount")}
          inputMode="decimal"
          value={row.amount}
          onChange={(event) => acceptsTyping(event.target.value, AMOUNT_DECIMALS) && onRow({ amount: event.target.value })}
        />
      </div>
      {row.currency === "LBP" ? (
        <div className="kit-field">
          <label htmlFor={field("rate")}>{t("kit.moneyEntry.tenders.rate")}</label>
          <input
            id={field("rate")}
            inputMode="decimal"
            value={row.exchangeRateUsdToLbp}
            onChange={(event) => acceptsTyping(event.target.value, RATE_DECIMALS) && onRow({ exchangeRateUsdToLbp: event.target.value })}
          />
        </div>
      ) : null}
      <BoxPicker
        label={t(receipt ? "kit.moneyEntry.tenders.goesInto" : "kit.moneyEntry.tenders.paidFrom")}
        boxes={props.boxes}
        failed={props.boxesFailed}
        currency={row.currency}
        method={row.method}
        direction={props.direction}
        value={row.treasuryAccountId}
        onChange={(treasuryAccountId) => onRow({ treasuryAccountId })}
      />
      <div className="kit-field">
        <label htmlFor={field("reference")}>{t("kit.moneyEntry.tenders.reference")}</label>
        <input
          id={field("reference")}
          value={row.reference}
          maxLength={100}
          onChange={(event) => onRow({ reference: event.target.value })}
        />
      </div>
      <p className="kit-tender-worth">
        {t("kit.moneyEntry.tenders.worth")} <bdi>{formatUsdFromString(decimalToText(rowWorth(row)))}</bdi>
      </p>
      {onRemove ? (
        <button type="button" className="kit-tender-remove" onClick={onRemove}>
          {t("kit.moneyEntry.tenders.remove")}
        </button>
      ) : null}
    </fieldset>
  );
}

function SettleLine({ rows, due, onPayInFull }: { rows: readonly TenderRow[]; due: Decimal; onPayInFull: () => void }) {
  const { t } = useTranslation("admin");
  const { formatUsdFromString } = localeFormat();
  const status = settleStatus(rows, due);
  return (
    <div className="kit-tender-settle">
      <button type="button" onClick={onPayInFull}>
        {t("kit.moneyEntry.tenders.payInFull", { amount: formatUsdFromString(decimalToText(due)) })}
      </button>
      <p role="status" className={status.kind === "over" ? "is-error" : undefined}>
        {status.kind === "settled"
          ? t("kit.moneyEntry.tenders.settled")
          : t(status.kind === "owed" ? "kit.moneyEntry.tenders.owed" : "kit.moneyEntry.tenders.over", {
              amount: formatUsdFromString(decimalToText(status.amount)),
            })}
      </p>
    </div>
  );
}

export function TenderRows(props: TenderRowsProps) {
  const { rows, onChange, defaultRate, direction, due, newKey = randomUuid } = props;
  const { t } = useTranslation("admin");
  const { formatUsdFromString } = localeFormat();
  const [split, setSplit] = useState(rows.length > 1);
  const shown = split ? rows : rows.slice(0, 1);
  // Several rows' box pickers may each settle their box in one commit, before
  // the new rows come back down: each change builds on the one before it.
  const latest = useRef<readonly TenderRow[]>(rows);
  useLayoutEffect(() => {
    latest.current = rows;
  }, [rows]);
  const change = (key: string, what: TenderRowChange) => {
    const next = latest.current.map((row) => (row.key === key ? changeTenderRow(row, what, defaultRate) : row));
    latest.current = next;
    onChange(next);
  };
  const toggleSplit = (on: boolean) => {
    setSplit(on);
    if (!on && rows.length > 1) onChange(rows.slice(0, 1));
  };
  return (
    <div className="kit-tender-rows">
      <label className="kit-tender-split">
        <input type="checkbox" checked={split} disabled={props.disabled} onChange={(event) => toggleSplit(event.target.checked)} />
        {t("kit.moneyEntry.tenders.split")}
      </label>
      {split ? (
        <p className="kit-tender-note">
          {t(direction === "receipt" ? "kit.moneyEntry.tenders.noteReceipt" : "kit.moneyEntry.tenders.notePayment")}
        </p>
      ) : null}
      {shown.map((row) => (
        <RowFields
          key={row.key}
          row={row}
          props={props}
          onRow={(what) => change(row.key, what)}
          onRemove={split && rows.length > 1 ? () => onChange(removeTenderRow(rows, row.key)) : null}
        />
      ))}
      {split ? (
        <button
          type="button"
          className="kit-tender-add"
          disabled={props.disabled}
          onClick={() => onChange([...rows, newTenderRow(newKey(), {}, defaultRate)])}
        >
          {t("kit.moneyEntry.tenders.add")}
        </button>
      ) : null}
      <p className="kit-tender-total">
        {t("kit.moneyEntry.tenders.total")} <bdi>{formatUsdFromString(decimalToText(tendersTotal(shown)))}</bdi>
      </p>
      {due ? <SettleLine rows={shown} due={due} onPayInFull={() => onChange(payInFull(shown, due, newKey()))} /> : null}
    </div>
  );
}
