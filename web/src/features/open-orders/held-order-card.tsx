// One held order as the open-orders screen shows it: its type and name, who
// it is for, how long ago it was opened and held, its total and first items,
// and the buttons it has here, which its right-click menu offers as well.
import { Bike, Car, Globe, MoreVertical, Package, ShoppingBag, Utensils, type LucideIcon } from "lucide-react";
import type { MouseEvent as ReactMouseEvent, KeyboardEvent as ReactKeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import type { OrderType } from "../../../../contract/server";
import { compareDecimal } from "../../../../contract/rules/decimal";
import {
  cardDetails,
  cardItems,
  cardTotals,
  openOrderActions,
  openOrderAges,
  openOrderLabel,
  type CardAmount,
  type HeldOrder,
} from "../../domain/till-core/open-orders";
import type { HeldAgo } from "../../domain/orders/order-tabs";
import { localeFormat } from "../../platform/format/locale-format";
import { isMenuKey, menuPoint, type MenuAt, type MenuEntry } from "../../platform/lib/context-menu";
import { OutsideText } from "../../platform/lib/outside-text";

const ORDER_TYPE_ICONS: Record<OrderType, LucideIcon> = {
  takeaway: ShoppingBag,
  dine_in: Utensils,
  delivery: Bike,
  pickup: Package,
  drive_thru: Car,
  online_order: Globe,
};

export interface CardHandlers {
  busy: boolean;
  onGoTo: () => void;
  onResume: (order: HeldOrder) => void;
  onCancel: (order: HeldOrder) => void;
  onMenu: (menu: MenuAt) => void;
}

function useCardTexts() {
  const { t } = useTranslation("pos");
  const format = localeFormat();
  const label = (order: HeldOrder) => {
    const part = openOrderLabel(order);
    if (part.kind === "label" || part.kind === "customer") return part.text;
    if (part.kind === "table") return t("openOrders.table", { name: part.name });
    if (part.kind === "orderType") return t(`openOrders.orderType.${part.orderType}`);
    return t("openOrders.order");
  };
  const ago = (at: HeldAgo | null) => (at ? t(`openOrders.ago.${at.unit}`, { count: at.count }) : null);
  const money = (amount: CardAmount) =>
    amount.currency === "LBP" ? format.formatCurrencyFromString(amount.amount, "LBP", 0) : format.formatUsdFromString(amount.amount);
  return { t, label, ago, money };
}

/** The menu's entries: the same choices as the buttons, none for an order held elsewhere. */
export function cardMenuEntries(order: HeldOrder, handlers: CardHandlers, t: (key: string) => string): MenuEntry[] {
  const actions = openOrderActions(order);
  if (actions.kind === "unavailable") return [];
  if (actions.kind === "current") return [{ label: t("heldOrdersScreen.goToIt"), run: handlers.onGoTo, disabled: handlers.busy }];
  return [
    { label: t("heldOrdersScreen.menuResume"), run: () => handlers.onResume(order), disabled: handlers.busy },
    { label: t("heldOrdersScreen.menuDelete"), run: () => handlers.onCancel(order), disabled: handlers.busy },
  ];
}

function CardActions({ order, handlers }: { order: HeldOrder; handlers: CardHandlers }) {
  const { t } = useTranslation("pos");
  const actions = openOrderActions(order);
  if (actions.kind === "unavailable") {
    return (
      <p className="held-card-unavailable">
        {t(actions.mark === "elsewhere" ? "heldOrdersScreen.heldElsewhere" : "heldOrdersScreen.needsConnection")}
      </p>
    );
  }
  if (actions.kind === "current") {
    return (
      <div className="held-card-actions">
        <button type="button" className="held-card-primary" disabled={handlers.busy} onClick={handlers.onGoTo}>
          {t("heldOrdersScreen.goToIt")}
        </button>
      </div>
    );
  }
  return (
    <div className="held-card-actions">
      <button type="button" className="held-card-primary" disabled={handlers.busy} onClick={() => handlers.onResume(order)}>
        {t("heldOrdersScreen.resume")}
      </button>
      <button type="button" className="held-card-cancel" disabled={handlers.busy} onClick={() => handlers.onCancel(order)}>
        {t("heldOrdersScreen.cancel")}
      </button>
    </div>
  );
}

export function HeldOrderCard({
  order,
  now,
  cashRoundedLira,
  handlers,
}: {
  order: HeldOrder;
  now: number;
  cashRoundedLira: ((totalLbp: string) => string) | null;
  handlers: CardHandlers;
}) {
  const { t, label, ago, money } = useCardTexts();
  const Icon = order.orderType ? ORDER_TYPE_ICONS[order.orderType] : ShoppingBag;
  const details = cardDetails(order);
  const ages = openOrderAges(order, now);
  const totals = cardTotals(order, cashRoundedLira);
  const items = cardItems(order.items ?? []);
  const lira = order.priceCurrency === "LBP";
  const line = [
    details.orderType ? t(`openOrders.orderType.${details.orderType}`) : null,
    details.table ? t("heldOrdersScreen.table", { table: details.table }) : null,
    details.guests ? t("heldOrdersScreen.guests", { count: details.guests }) : null,
  ].filter((part) => part !== null);
  const times = [
    ages.opened ? t("heldOrdersScreen.opened", { ago: ago(ages.opened) }) : null,
    ages.held ? t("heldOrdersScreen.held", { ago: ago(ages.held) }) : null,
  ].filter((part) => part !== null);
  const entries = cardMenuEntries(order, handlers, t);
  const openMenu = (event: ReactMouseEvent | ReactKeyboardEvent) => {
    if (entries.length === 0) return;
    event.preventDefault();
    handlers.onMenu({ ...menuPoint(event), entries });
  };
  return (
    <article
      className={`held-card${order.isCurrent ? " is-current" : ""}`}
      aria-label={label(order)}
      onContextMenu={openMenu}
      onKeyDown={(event) => {
        if (isMenuKey(event, { shiftF10: false })) openMenu(event);
      }}
    >
      <header className="held-card-head">
        <Icon size={18} aria-hidden="true" />
        <OutsideText className="held-card-label" text={label(order)} />
        {order.isCurrent ? <span className="held-card-badge">{t("heldOrdersScreen.onScreen")}</span> : null}
        {entries.length > 0 ? (
          <button
            type="button"
            className="held-card-menu"
            aria-label={t("heldOrdersScreen.menuLabel")}
            onClick={(event) => handlers.onMenu({ ...menuPoint(event), entries })}
          >
            <MoreVertical size={16} aria-hidden="true" />
          </button>
        ) : null}
      </header>
      {line.length > 0 ? <p className="held-card-line">{line.join(" · ")}</p> : null}
      {details.customer ? <OutsideText className="held-card-customer" text={details.customer} /> : null}
      <p className="held-card-times">
        {[...times, order.cashierName].filter(Boolean).map((part, index) => (
          <span key={index}>
            <bdi>{part}</bdi>
          </span>
        ))}
      </p>
      <div className="held-card-total">
        <strong>
          <bdi>{money(totals.main)}</bdi>
        </strong>
        {totals.below ? (
          <span>
            <bdi>{money(totals.below)}</bdi>
          </span>
        ) : null}
        <span className="held-card-count">{t("heldOrdersScreen.items", { count: order.itemCount })}</span>
      </div>
      {items.shown.length > 0 ? (
        <ul className="held-card-items">
          {items.shown.map((item) => {
            const discount = lira ? item.discountLbp : item.discountUsd;
            const total = lira ? item.lineTotalLbp : item.lineTotalUsd;
            const currency = lira ? "LBP" : "USD";
            return (
              <li key={item.itemId}>
                <OutsideText className="held-item-name" text={item.productName} />
                {item.quantity > 1 ? <span className="held-item-quantity">×{item.quantity}</span> : null}
                {compareDecimal(discount, "0") > 0 ? (
                  <span className="held-item-discount">
                    <bdi>−{money({ currency, amount: discount })}</bdi>
                  </span>
                ) : null}
                <span className="held-item-total">
                  <bdi>{money({ currency, amount: total })}</bdi>
                </span>
              </li>
            );
          })}
          {items.more > 0 ? <li className="held-card-more">{t("heldOrdersScreen.moreItems", { count: items.more })}</li> : null}
        </ul>
      ) : null}
      <CardActions order={order} handlers={handlers} />
    </article>
  );
}
