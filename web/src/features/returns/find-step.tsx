// The first step of a return: the sale the customer brings back, found by
// the number typed or scanned from its receipt, with what it still has to
// return; or why it cannot be returned.
import { useTranslation } from "react-i18next";
import type { ReturnLookup } from "../../../../contract/server";
import { amountText } from "../../domain/till-core/display";
import {
  lineAvailability,
  lineWasDiscounted,
  paidUnitPrice,
  returnLookupRefusal,
  saleAvailability,
} from "../../domain/till-core/return-lines";
import { localeFormat } from "../../platform/format/locale-format";

export type LookupState =
  | { kind: "idle" }
  | { kind: "searching" }
  | { kind: "answered"; typed: string; answer: ReturnLookup | null }
  | { kind: "failed"; message: string };

export function FindStep(props: {
  typed: string;
  onTyped: (value: string) => void;
  lookup: LookupState;
  onSearch: () => void;
  onStart: (sale: ReturnLookup) => void;
}) {
  const { t } = useTranslation("pos");
  const searching = props.lookup.kind === "searching";
  return (
    <section className="returns-card" aria-labelledby="returns-find-title">
      <h2 id="returns-find-title">{t("returnsLookup.title")}</h2>
      <p className="returns-muted">{t("returnsLookup.description")}</p>
      <form
        className="returns-search"
        onSubmit={(event) => {
          event.preventDefault();
          props.onSearch();
        }}
      >
        <input
          type="text"
          autoFocus
          autoComplete="off"
          dir="ltr"
          aria-label={t("returnsLookup.title")}
          placeholder={t("returnsLookup.placeholder")}
          value={props.typed}
          onChange={(event) => props.onTyped(event.target.value)}
        />
        <button type="submit" className="returns-button" disabled={props.typed.trim() === "" || searching}>
          {searching ? t("returnsLookup.searching") : t("returnsLookup.search")}
        </button>
      </form>
      <LookupResult lookup={props.lookup} onStart={props.onStart} />
    </section>
  );
}

function LookupResult({ lookup, onStart }: { lookup: LookupState; onStart: (sale: ReturnLookup) => void }) {
  const { t } = useTranslation("pos");
  if (lookup.kind === "idle") return <p className="returns-muted">{t("returnsLookup.before")}</p>;
  if (lookup.kind === "searching") return null;
  if (lookup.kind === "failed")
    return (
      <p className="returns-error" role="alert">
        {lookup.message || t("returnsLookup.failed")}
      </p>
    );
  const refusal = returnLookupRefusal(lookup.answer?.transaction ?? null);
  if (refusal !== null || !lookup.answer) {
    const text =
      refusal === "notSale"
        ? t("returnsLookup.notSale")
        : refusal === "notCompleted"
          ? t("returnsLookup.notCompleted")
          : t("returnsLookup.noTransactionFound", { number: lookup.typed });
    return (
      <p className="returns-error" role="alert">
        {text}
      </p>
    );
  }
  return <FoundSale sale={lookup.answer} onStart={onStart} />;
}

/** The payment method as the cashier knows it; a method of the server's own shows as sent. */
export function methodLabel(t: (key: string, options?: Record<string, unknown>) => string, method: string): string {
  return ["cash", "card", "cod", "split"].includes(method) ? t(`returns.method.${method}`) : method;
}

function FoundSale({ sale, onStart }: { sale: ReturnLookup; onStart: (sale: ReturnLookup) => void }) {
  const { t } = useTranslation("pos");
  const fmt = localeFormat();
  const { transaction } = sale;
  const available = saleAvailability(sale.items);
  return (
    <div className="returns-found" aria-live="polite">
      <div className="returns-found-head">
        <strong>{t("returnsLookup.found")}</strong>
        {sale.legalNumber ? <span>{t("returnsLookup.invoice", { number: sale.legalNumber })}</span> : null}
        <span className="returns-badge">{t(`returns.status.${transaction.status}`, { defaultValue: transaction.status })}</span>
      </div>
      <dl className="returns-facts">
        <div>
          <dt>{fmt.formatDateTime(transaction.createdAt)}</dt>
          <dd>{methodLabel(t, transaction.paymentMethod)}</dd>
        </div>
        <div>
          <dt>{t("returnsLookup.items", { count: sale.items.length })}</dt>
          <dd>
            <bdi>{amountText(transaction.totalUsd, "USD")}</bdi> · <bdi>{amountText(transaction.totalLbp, "LBP")}</bdi>
          </dd>
        </div>
      </dl>
      <ul className="returns-lines">
        {sale.items.map((item) => (
          <li key={item.id}>
            <span className="returns-line-name">
              {item.productName}
              {Object.values(item.variantAttributes).length > 0 ? (
                <small> {Object.values(item.variantAttributes).join(" · ")}</small>
              ) : null}
              {Number(item.quantity) > 1 ? <bdi> x{fmt.formatNumber(Number(item.quantity))}</bdi> : null}
            </span>
            <LineAvailability item={item} count={(n) => fmt.formatNumber(Number(n))} />
            <span className="returns-line-price">
              {lineWasDiscounted(item) ? <s>{amountText(item.unitPriceUsd, "USD")}</s> : null}
              <bdi>{amountText(paidUnitPrice(item), "USD")}</bdi>
            </span>
          </li>
        ))}
      </ul>
      {!available.canStart ? (
        <p className="returns-muted">{t("returnsLookup.allReturned")}</p>
      ) : available.someExhausted ? (
        <p className="returns-muted">
          {t("returnsLookup.availableForReturn", {
            available: fmt.formatNumber(available.available),
            total: fmt.formatNumber(available.total),
          })}
        </p>
      ) : null}
      <button type="button" className="returns-button" disabled={!available.canStart} onClick={() => onStart(sale)}>
        {t("returnsLookup.start")}
      </button>
    </div>
  );
}

function LineAvailability({ item, count }: { item: ReturnLookup["items"][number]; count: (n: string) => string }) {
  const { t } = useTranslation("pos");
  const availability = lineAvailability(item);
  if (availability.kind === "exhausted") return <span className="returns-badge is-muted">{t("returnsLookup.alreadyReturned")}</span>;
  if (availability.kind === "partial")
    return (
      <span className="returns-badge is-muted">
        {t("returnsLookup.partlyAvailable", { available: count(availability.available), total: count(availability.total) })}
      </span>
    );
  return <span />;
}
