// The second step of a return: which lines come back and how many of each,
// with what each refunds and the refund of them all. A ticked line comes back
// whole; only a whole count above one can be stepped down and up again.
import { useTranslation } from "react-i18next";
import type { ReturnLookup } from "../../../../contract/server";
import { amountText } from "../../domain/till-core/display";
import {
  lineTakesSteps,
  remainingQuantity,
  selectAll,
  selectionReady,
  stepQuantity,
  tickQuantity,
} from "../../domain/till-core/return-lines";
import { lineRefund, returnLiraValue, returnRefund } from "../../domain/till-core/return-refund";
import { localeFormat } from "../../platform/format/locale-format";

export type Chosen = Readonly<Record<string, string>>;

export function SelectStep(props: {
  sale: ReturnLookup;
  chosen: Chosen;
  onChosen: (chosen: Chosen) => void;
  onBack: () => void;
  onContinue: () => void;
}) {
  const { t } = useTranslation("pos");
  const { sale, chosen, onChosen } = props;
  const fmt = localeFormat();
  const count = (quantity: string | number) => fmt.formatNumber(Number(quantity));
  const open = sale.items.filter((item) => tickQuantity(item) !== null);
  const allChosen = open.length > 0 && open.every((item) => chosen[item.id] !== undefined);
  const total = returnRefund(sale.items, chosen, sale.transaction.roundingUsd);
  const toggle = (id: string, quantity: string | null) => {
    const next = { ...chosen };
    if (next[id] !== undefined) delete next[id];
    else if (quantity !== null) next[id] = quantity;
    onChosen(next);
  };
  return (
    <section className="returns-card" aria-labelledby="returns-select-title">
      <h2 id="returns-select-title">{t("returns.select.title")}</h2>
      <p className="returns-muted">{t("returns.select.description")}</p>
      <div className="returns-select-bar">
        <span>{t("returns.select.selected", { selected: count(Object.keys(chosen).length), total: count(open.length) })}</span>
        <button type="button" className="returns-button is-quiet" onClick={() => onChosen(allChosen ? {} : selectAll(sale.items))}>
          {allChosen ? t("returns.select.deselectAll") : t("returns.select.selectAll")}
        </button>
      </div>
      <ul className="returns-lines is-choosing">
        {open.map((item) => {
          const quantity = chosen[item.id];
          const refund = quantity === undefined ? null : lineRefund(item, quantity);
          return (
            <li key={item.id} className={quantity !== undefined ? "is-chosen" : undefined}>
              <label className="returns-line-name">
                <input type="checkbox" checked={quantity !== undefined} onChange={() => toggle(item.id, tickQuantity(item))} />
                {item.productName}
              </label>
              {quantity !== undefined && lineTakesSteps(item) ? (
                <span className="returns-stepper">
                  <button
                    type="button"
                    aria-label={t("returns.select.fewer", { name: item.productName })}
                    onClick={() => onChosen({ ...chosen, [item.id]: stepQuantity(item, quantity, -1) })}
                  >
                    −
                  </button>
                  <bdi>{t("returns.select.quantityOf", { quantity: count(quantity), available: count(remainingQuantity(item)) })}</bdi>
                  <button
                    type="button"
                    aria-label={t("returns.select.more", { name: item.productName })}
                    onClick={() => onChosen({ ...chosen, [item.id]: stepQuantity(item, quantity, 1) })}
                  >
                    +
                  </button>
                </span>
              ) : (
                <bdi className="returns-muted">{count(quantity ?? remainingQuantity(item))}</bdi>
              )}
              <span className="returns-line-price">
                {refund !== null ? (
                  <>
                    <bdi>{amountText(refund, "USD")}</bdi>
                    <small>
                      <bdi>{amountText(returnLiraValue(refund, sale.transaction), "LBP")}</bdi>
                    </small>
                  </>
                ) : null}
              </span>
            </li>
          );
        })}
      </ul>
      <div className="returns-total">
        <span>{t("returns.select.refundTotal")}</span>
        <strong data-testid="returns-refund-total">
          <bdi>{amountText(total, "USD")}</bdi>
        </strong>
        <small>
          <bdi>{amountText(returnLiraValue(total, sale.transaction), "LBP")}</bdi>
        </small>
      </div>
      <div className="returns-actions">
        <button type="button" className="returns-button is-quiet" onClick={props.onBack}>
          {t("returns.select.back")}
        </button>
        <button type="button" className="returns-button" disabled={!selectionReady(sale.items, chosen)} onClick={props.onContinue}>
          {t("returns.select.continue")}
        </button>
      </div>
    </section>
  );
}
