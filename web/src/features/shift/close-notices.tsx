// What the close dialog tells before a shift closes: what the server has not
// got yet (on both steps), and the held orders that stay for the next shift.
import type { OpenOrderSummary } from "../../../../contract/server";
import { useTranslation } from "react-i18next";
import { isolated } from "../../platform/lib/outside-text";
import { orderName } from "../../domain/orders/order-tabs";
import { amountText } from "../../domain/till-core/display";

/** What stands in the way of a close, on both steps: what the server has not got yet. */
export function Unsent({ unsent, localBasketLines }: { unsent: number; localBasketLines: number }) {
  const { t } = useTranslation("pos");
  return (
    <>
      {unsent > 0 ? (
        <div className="close-warning" role="alert">
          <strong>{t("shiftClose.unsent.title", { count: unsent })}</strong> {t("shiftClose.unsent.body")}
        </div>
      ) : null}
      {localBasketLines > 0 ? <div className="close-warning">{t("shiftClose.localBasket", { count: localBasketLines })}</div> : null}
    </>
  );
}

const HELD_LISTED = 4;

export function HeldOrders({ held, onReview }: { held: OpenOrderSummary[]; onReview: () => void }) {
  const { t } = useTranslation("pos");
  const label = (order: OpenOrderSummary) => {
    const part = orderName(order);
    if (part.kind === "label" || part.kind === "customer") return part.text;
    if (part.kind === "table") return t("openOrders.table", { name: part.name });
    if (part.kind === "orderType") return t(`openOrders.orderType.${part.orderType}`);
    return t("openOrders.order");
  };
  const items = (count: number) => (count === 1 ? t("shiftReport.oneItem") : t("shiftReport.items", { count }));
  const total = (order: OpenOrderSummary) =>
    order.priceCurrency === "LBP" ? amountText(order.totalLbp, "LBP") : amountText(order.totalUsd, "USD");
  const rest = held.length - HELD_LISTED;
  return (
    <div className="close-note close-held">
      <strong>{t("shiftClose.held.title", { count: held.length })}</strong>
      <ul>
        {held.slice(0, HELD_LISTED).map((order) => (
          <li key={order.cartId}>
            <span>{`${isolated(label(order))} · ${items(order.itemCount)}`}</span>
            <bdi>{total(order)}</bdi>
          </li>
        ))}
      </ul>
      {rest > 0 ? <p>{t("shiftClose.held.more", { count: rest })}</p> : null}
      <p>{t("shiftClose.held.body")}</p>
      <button type="button" className="shift-link" onClick={onReview}>
        {t("shiftClose.held.review")}
      </button>
    </div>
  );
}
