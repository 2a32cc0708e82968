// The quantity of a listed product: "−", the typed decimal, "+". What is kept
// is the field's cleaned text; the steps are the caller's rule.
import { useTranslation } from "react-i18next";
import { typedStockQuantity } from "../../domain/till-core/quick-stock";

export function QuantityField(props: {
  productName: string;
  value: string;
  onChange: (text: string) => void;
  onStep: (delta: 1 | -1) => void;
  invalid: boolean;
}) {
  const { t } = useTranslation("pos");
  return (
    <div className="quick-stock-quantity">
      <button type="button" aria-label={t("quickStock.less", { name: props.productName })} onClick={() => props.onStep(-1)}>
        −
      </button>
      <input
        type="text"
        inputMode="decimal"
        autoComplete="off"
        aria-label={t("quickStock.quantityOf", { name: props.productName })}
        aria-invalid={props.invalid || undefined}
        value={props.value}
        onChange={(event) => props.onChange(typedStockQuantity(event.target.value))}
      />
      <button type="button" aria-label={t("quickStock.more", { name: props.productName })} onClick={() => props.onStep(1)}>
        +
      </button>
    </div>
  );
}
