// The close's first step: the drawer counted as one total or note by note
// (the business's dollar notes, the lira notes), in dollars and, where lira
// is counted apart, in lira. A total the till cannot read is explained under
// its field and never counts as zero.
import { useId } from "react";
import { useTranslation } from "react-i18next";
import { amountText } from "../../domain/till-core/display";
import { type FloatCurrency, type NoteRow, noteRowTotal, noteTableTotal, readOpeningFloat } from "../../domain/till-core/shift";

export type CountWay = "total" | "notes";

export interface DrawerCount {
  way: CountWay;
  totals: Record<FloatCurrency, string>;
  /** The count typed against each note, by the note's value. */
  notes: Record<FloatCurrency, Record<string, string>>;
}

/** The notes a drawer is counted in, by currency, largest first. */
export type NoteValues = Record<FloatCurrency, readonly number[]>;

export function noteRows(count: DrawerCount, values: NoteValues, currency: FloatCurrency): NoteRow[] {
  return values[currency].map((value) => ({ value, count: count.notes[currency][String(value)] ?? "" }));
}

/** The counted amount of a currency, or null while the typed total is missing or unreadable. */
export function countedIn(count: DrawerCount, values: NoteValues, currency: FloatCurrency): string | null {
  if (count.way === "notes") return noteTableTotal(noteRows(count, values, currency));
  if (count.totals[currency].trim() === "") return null;
  const read = readOpeningFloat(count.totals[currency], currency);
  return read.ok ? read.amount : null;
}

const EXAMPLES: Record<FloatCurrency, string> = { USD: "150.00", LBP: "4475000" };

function TotalField({
  currency,
  label,
  value,
  onChange,
}: {
  currency: FloatCurrency;
  label: string;
  value: string;
  onChange: (v: string) => void;
}) {
  const { t } = useTranslation("pos");
  const id = useId();
  const read = value.trim() === "" ? null : readOpeningFloat(value, currency);
  const refusal = read && !read.ok ? read.refusal : null;
  return (
    <div className="shift-field">
      <label htmlFor={id}>{label}</label>
      <input
        id={id}
        inputMode="decimal"
        autoComplete="off"
        placeholder={currency === "USD" ? "0.00" : "0"}
        value={value}
        aria-invalid={refusal ? true : undefined}
        autoFocus={currency === "USD"}
        onChange={(event) => onChange(event.target.value)}
      />
      {refusal ? (
        <span className="shift-error" role="alert">
          {t(`shift.open.refusal.${refusal}`, { example: EXAMPLES[currency] })}
        </span>
      ) : null}
    </div>
  );
}

function NoteTable({
  currency,
  rows,
  onChange,
}: {
  currency: FloatCurrency;
  rows: NoteRow[];
  onChange: (value: NoteRow["value"], count: string) => void;
}) {
  const { t } = useTranslation("pos");
  return (
    <div
      className="close-notes"
      role="group"
      aria-label={currency === "USD" ? t("shiftClose.count.dollarNotes") : t("shiftClose.count.liraNotes")}
    >
      {currency === "LBP" ? <h4>{t("shiftClose.count.liraNotes")}</h4> : null}
      {rows.map((row) => (
        <label key={String(row.value)} className="close-note-row">
          <span>{amountText(row.value, currency)}</span>
          <input
            inputMode="numeric"
            value={row.count}
            aria-label={t("shiftClose.count.noteCount", { note: amountText(row.value, currency) })}
            onChange={(event) => onChange(row.value, event.target.value)}
          />
          <bdi>{amountText(noteRowTotal(row), currency)}</bdi>
        </label>
      ))}
      <div className="close-note-row is-total">
        <span>{t("shiftClose.count.total")}</span>
        <bdi>{amountText(noteTableTotal(rows), currency)}</bdi>
      </div>
    </div>
  );
}

export function CountStep({
  count,
  values,
  liraApart,
  converted,
  onChange,
}: {
  count: DrawerCount;
  values: NoteValues;
  liraApart: boolean;
  converted: boolean;
  onChange: (count: DrawerCount) => void;
}) {
  const { t } = useTranslation("pos");
  const setTotal = (currency: FloatCurrency) => (value: string) => onChange({ ...count, totals: { ...count.totals, [currency]: value } });
  const setNote = (currency: FloatCurrency) => (value: NoteRow["value"], typed: string) =>
    onChange({ ...count, notes: { ...count.notes, [currency]: { ...count.notes[currency], [String(value)]: typed } } });
  return (
    <div className="close-step">
      <div className="close-ways" role="tablist">
        {(["total", "notes"] as const).map((way) => (
          <button key={way} type="button" role="tab" aria-selected={count.way === way} onClick={() => onChange({ ...count, way })}>
            {t(`shiftClose.count.way.${way}`)}
          </button>
        ))}
      </div>
      {count.way === "total" ? (
        <>
          <TotalField
            currency="USD"
            label={converted ? t("shiftClose.count.totalConverted") : t("shiftClose.count.totalUsd")}
            value={count.totals.USD}
            onChange={setTotal("USD")}
          />
          {liraApart ? (
            <TotalField currency="LBP" label={t("shiftClose.count.totalLbp")} value={count.totals.LBP} onChange={setTotal("LBP")} />
          ) : null}
        </>
      ) : (
        <>
          <NoteTable currency="USD" rows={noteRows(count, values, "USD")} onChange={setNote("USD")} />
          {liraApart ? <NoteTable currency="LBP" rows={noteRows(count, values, "LBP")} onChange={setNote("LBP")} /> : null}
        </>
      )}
    </div>
  );
}
