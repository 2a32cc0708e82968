// Serial numbers of serial-tracked goods, taken before payment: one field per
// unit sold, per variant, with each variant's state. Payment goes on only
// once every variant has all its serials, none twice.
import { useState, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { ChooserDialog } from "../../../platform/dialogs/chooser-dialog";
import { checkSerials, SERIAL_MAX_LENGTH, serialsComplete, serialsForRequest, type SerialLine } from "../../../domain/till-core";

export type TypedSerials = Record<string, string[]>;

export function SerialNumbersDialog({
  lines,
  onContinue,
  onClose,
}: {
  lines: SerialLine[];
  onContinue: (serials: ReturnType<typeof serialsForRequest>) => void;
  onClose: () => void;
}) {
  const { t } = useTranslation("pos");
  const [typed, setTyped] = useState<TypedSerials>({});
  return (
    <ChooserDialog
      title={t("sale.serials.title")}
      onClose={onClose}
      footer={
        <button
          type="button"
          className="chooser-primary"
          disabled={!serialsComplete(lines, typed)}
          onClick={() => onContinue(serialsForRequest(lines, typed))}
        >
          {t("sale.serials.continue")}
        </button>
      }
    >
      <SerialNumbersBlock lines={lines} typed={typed} onChange={setTyped} />
    </ChooserDialog>
  );
}

/** Enter moves to the next empty field after this one, else the first empty one. */
function nextEmpty(event: KeyboardEvent<HTMLInputElement>) {
  if (event.key !== "Enter") return;
  event.preventDefault();
  const fields = [...(event.currentTarget.closest(".serials")?.querySelectorAll<HTMLInputElement>("input") ?? [])];
  const at = fields.indexOf(event.currentTarget);
  const target = fields.slice(at + 1).find((f) => f.value.trim() === "") ?? fields.find((f) => f.value.trim() === "");
  target?.focus();
}

export function SerialNumbersBlock({
  lines,
  typed,
  onChange,
}: {
  lines: SerialLine[];
  typed: TypedSerials;
  onChange: (typed: TypedSerials) => void;
}) {
  const { t } = useTranslation("pos");
  const problems = checkSerials(lines, typed);
  return (
    <div className="serials">
      {lines.map((line) => {
        const problem = problems[line.variantId];
        const units = Number.isInteger(line.units) ? line.units : 0;
        const state =
          problem === "fractional"
            ? t("sale.serials.wholeUnits")
            : problem === "repeated"
              ? t("sale.serials.repeated")
              : line.units === 1
                ? t("sale.serials.scanOne")
                : t("sale.serials.scanAll", { count: line.units });
        return (
          <section key={line.variantId} className="serial-line">
            <h3>{line.productName}</h3>
            <p className={problem === "repeated" || problem === "fractional" ? "chooser-error" : "chooser-hint"}>{state}</p>
            {Array.from({ length: units }, (_, i) => (
              <input
                key={i}
                className="serial-field"
                maxLength={SERIAL_MAX_LENGTH}
                placeholder={t("sale.serials.placeholder", { n: i + 1, count: units })}
                aria-label={t("sale.serials.label", { n: i + 1, product: line.productName })}
                value={typed[line.variantId]?.[i] ?? ""}
                onKeyDown={nextEmpty}
                onChange={(event) => {
                  const next = [...(typed[line.variantId] ?? [])];
                  next[i] = event.target.value;
                  onChange({ ...typed, [line.variantId]: next });
                }}
              />
            ))}
          </section>
        );
      })}
    </div>
  );
}
