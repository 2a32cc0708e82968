// The open-orders screen of the till: the register's held orders as cards,
// each resumed onto the sale screen or cancelled with a reason the server
// records. A cancellation goes through the supervisor's approval, which the
// server asks for once the kitchen has lines of the order.
import { useQuery } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { cashRoundedTotalLbp, DEFAULT_CASH_ROUNDING } from "../../../../contract/rules/cash-rounding";
import { liraFeaturesOffered } from "../../../../contract/rules/currency";
import { listedOpenOrders, type HeldOrder } from "../../domain/till-core/open-orders";
import { toServerCallError } from "../../domain/lib/call-error";
import { useBusinessFormat } from "../../platform/format/currency-config";
import { ContextMenu, useContextMenu } from "../../platform/lib/context-menu";
import { SALE_PATH } from "../../platform/navigation/reach-sale";
import { openOrdersQuery } from "../../platform/server/queries";
import { useConnectivity } from "../../platform/server/use-connectivity";
import { useTillSession } from "../../platform/session/till-session";
import { usePage } from "../../platform/session/page-objects";
import { useOrderActions } from "../../platform/till-cart/order-actions";
import { CancelOrderDialog } from "./cancel-order-dialog";
import { HeldOrderCard, type CardHandlers } from "./held-order-card";
import "./open-orders.css";

/** The lira total of a lira-priced card, as a cash payment would round it where the business offers lira. */
function useCashRoundedLira(): (order: HeldOrder) => ((totalLbp: string) => string) | null {
  const currency = useBusinessFormat((state) => state.currency);
  return (order) => {
    const rate = order.exchangeRateUsdToLbp ?? 0;
    if (!liraFeaturesOffered(currency, true) || !(rate > 0)) return null;
    return (totalLbp) =>
      String(cashRoundedTotalLbp(Number(order.totalUsd), Number(totalLbp), rate, order.priceCurrency, DEFAULT_CASH_ROUNDING, true));
  };
}

function HeldOrders({ registerId }: { registerId: string }) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const navigate = useNavigate();
  const actions = useOrderActions();
  const offline = useConnectivity().status === "disconnected";
  const orders = useQuery(openOrdersQuery(server, registerId));
  const contextMenu = useContextMenu();
  const [cancelling, setCancelling] = useState<HeldOrder | null>(null);
  const roundedLira = useCashRoundedLira();
  const goToSale = () => void navigate({ to: SALE_PATH });

  const handlers: CardHandlers = {
    busy: actions.busy,
    onGoTo: goToSale,
    onResume: (order) =>
      // A failure shows its message and the lists are read again, as every switch does.
      actions.switchTo.mutate({ registerId, cartId: order.cartId }, { onSuccess: goToSale }),
    onCancel: setCancelling,
    onMenu: contextMenu.open,
  };

  const offlineNotice = offline ? <p className="held-orders-offline">{t("heldOrdersScreen.offline")}</p> : null;
  if (orders.isPending) return <h1 className="page-title">{t("heldOrdersScreen.title")}</h1>;
  if (orders.isError) {
    return (
      <section className="held-orders-state" role="alert">
        <h1 className="page-title">{t("heldOrdersScreen.loadFailed")}</h1>
        <p>{toServerCallError(orders.error).message}</p>
        <button type="button" onClick={() => void orders.refetch()}>
          {t("heldOrdersScreen.retry")}
        </button>
      </section>
    );
  }
  const listed = listedOpenOrders(orders.data as HeldOrder[]);
  const now = Date.now();
  return (
    <>
      {listed.length === 0 ? (
        <section className="held-orders-state">
          <h1 className="page-title">{t("heldOrdersScreen.emptyTitle")}</h1>
          <p>{t("heldOrdersScreen.emptyText")}</p>
          {offlineNotice}
        </section>
      ) : (
        <>
          <header className="held-orders-head">
            <h1 className="page-title">{t("heldOrdersScreen.title")}</h1>
            <span className="held-orders-count">{t("heldOrdersScreen.count", { count: listed.length })}</span>
          </header>
          {offlineNotice}
          <div className="held-orders-grid">
            {listed.map((order) => (
              <HeldOrderCard key={order.cartId} order={order} now={now} cashRoundedLira={roundedLira(order)} handlers={handlers} />
            ))}
          </div>
        </>
      )}
      {contextMenu.menu ? (
        <ContextMenu menu={contextMenu.menu} label={t("heldOrdersScreen.menuLabel")} onClose={contextMenu.close} />
      ) : null}
      {cancelling ? <CancelOrderDialog registerId={registerId} order={cancelling} onClose={() => setCancelling(null)} /> : null}
    </>
  );
}

export function OpenOrdersPage() {
  const registerId = useTillSession((state) => state.registerId);
  return <div className="held-orders-page">{registerId ? <HeldOrders registerId={registerId} /> : null}</div>;
}
