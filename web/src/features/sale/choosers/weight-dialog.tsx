// The weight dialog: goods sold by weight get their weight typed or tapped
// on the keypad, cleaned to the unit's decimals, with the line's total
// beside it. A new line is added with the weight as its quantity; an edit
// changes the line's quantity.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { amountText, cleanQuantityText, lineFigures, notQuantityText, type PricingContext } from "../../../domain/till-core";
import { usdToLira } from "../../../../../contract/rules/currency";
import { ChooserDialog } from "../../../platform/dialogs/chooser-dialog";
import { useChooserCall } from "./use-chooser-call";

const KEYS = ["7", "8", "9", "4", "5", "6", "1", "2", "3", ".", "0"];

export interface WeightDialogProps {
  name: string;
  sku: string;
  unit: string;
  priceUsd: string;
  decimals?: number;
  pricing: PricingContext;
  /** The line's weight when editing. */
  current?: number;
  onConfirm: (weight: number) => Promise<string | null>;
  onClose: () => void;
}

export function WeightDialog({ name, sku, unit, priceUsd, decimals = 3, pricing, current, onConfirm, onClose }: WeightDialogProps) {
  const { t } = useTranslation("pos");
  const [text, setText] = useState(current ? String(current) : "");
  const weight = Number(text);
  const valid = text !== "" && Number.isFinite(weight) && weight > 0;
  const lira = pricing.currency === "LBP";
  const unitPrice = lira ? usdToLira(priceUsd, pricing.rate) : priceUsd;
  const total = valid ? lineFigures({ unitPriceUsd: priceUsd, unitPriceLbp: unitPrice, quantity: text.replace(/\.$/, "") }, lira) : null;
  const [refused, setRefused] = useState(false);
  const type = (next: string) => {
    // What was typed before stays: the weight is never a guess at what was meant.
    setRefused(notQuantityText(next));
    if (!notQuantityText(next)) setText(cleanQuantityText(next, decimals));
  };
  const { busy, failure: error, run } = useChooserCall(onConfirm);
  const confirm = async () => {
    if (valid) await run(weight);
  };
  return (
    <ChooserDialog
      title={current ? t("sale.weight.editTitle") : t("sale.weight.title")}
      description={
        <>
          <span className="chooser-product">{name}</span> <span className="chooser-sku">{sku}</span>
          <br />
          {t("sale.weight.pricePer", { unit, price: amountText(unitPrice, lira ? "LBP" : "USD") })}
        </>
      }
      onClose={onClose}
      footer={
        <>
          <button type="button" className="chooser-secondary" onClick={() => type("")}>
            {t("sale.weight.clear")}
          </button>
          <button type="button" className="chooser-primary" disabled={!valid || busy} onClick={() => void confirm()}>
            {current ? t("sale.weight.update") : t("sale.weight.add")}
          </button>
        </>
      }
    >
      <label className="chooser-field">
        <span>{t("sale.weight.field", { unit })}</span>
        <input
          autoFocus
          data-autofocus
          inputMode="decimal"
          placeholder="0.000"
          value={text}
          aria-invalid={refused}
          onChange={(event) => type(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") void confirm();
          }}
        />
      </label>
      {refused ? (
        <p className="chooser-error" role="alert">
          {t("sale.cart.digitsOnly")}
        </p>
      ) : null}
      <div className="keypad" role="group" aria-label={t("sale.weight.keypad")}>
        {KEYS.map((key) => (
          <button key={key} type="button" onClick={() => type(text + key)}>
            {key}
          </button>
        ))}
        <button type="button" onClick={() => type(text.slice(0, -1))} aria-label={t("sale.weight.backspace")}>
          ⌫
        </button>
      </div>
      <p className="chooser-total">
        {t("sale.weight.total")}: <strong>{total ? amountText(total.total, total.currency) : "—"}</strong>
      </p>
      {error ? (
        <p className="chooser-error" role="alert">
          {error}
        </p>
      ) : null}
    </ChooserDialog>
  );
}
