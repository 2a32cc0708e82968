// The strip of open-order tabs on the sale screen: one tab per open order
// with items, the current one live from the cart; choosing a tab switches to
// that order, "New" sets the current one aside, the pencil names it, and
// "All held orders" opens the full list.
import { useQuery } from "@tanstack/react-query";
import { Link } from "@tanstack/react-router";
import { Bike, Car, Globe, Package, Pencil, Plus, ShoppingBag, Utensils, type LucideIcon } from "lucide-react";
import { useEffect, useRef, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import type { OrderType } from "../../../../../contract/server";
import { OutsideText } from "../../../platform/lib/outside-text";
import { localeFormat } from "../../../platform/format/locale-format";
import { usePage } from "../../../platform/session/page-objects";
import { useOrderActions, useReloadOpenOrders } from "../../../platform/till-cart/order-actions";
import { distinctNames, heldAgo, listMissesCart, orderName, orderTabs, type OrderTab } from "../../../domain/orders/order-tabs";
import "./open-orders.css";
import { cartQuery, openOrdersQuery } from "../../../platform/server/queries";

const ORDER_TYPE_ICONS: Record<OrderType, LucideIcon> = {
  takeaway: ShoppingBag,
  dine_in: Utensils,
  delivery: Bike,
  pickup: Package,
  drive_thru: Car,
  online_order: Globe,
};

function useTabTexts(tabs: readonly OrderTab[]) {
  const { t } = useTranslation("pos");
  const format = localeFormat();
  const userId = usePage().session((state) => state.user?.id ?? null);
  const displayName = (tab: OrderTab) => {
    const part = orderName(tab.order);
    if (part.kind === "label" || part.kind === "customer") return part.text;
    if (part.kind === "table") return t("openOrders.table", { name: part.name });
    if (part.kind === "orderType") return t(`openOrders.orderType.${part.orderType}`);
    return t("openOrders.order");
  };
  // Two takeaway orders would both read "Takeaway": the strip numbers the later ones.
  const names = new Map(
    distinctNames(tabs.map(displayName), (name, number) => t("openOrders.numbered", { name, number })).map((text, index) => [
      tabs[index]!.order.cartId,
      text,
    ]),
  );
  const name = (tab: OrderTab) => names.get(tab.order.cartId) ?? displayName(tab);
  const total = (tab: OrderTab) =>
    tab.order.priceCurrency === "LBP" ? format.formatCurrencyFromString(tab.totalLbp, "LBP", 0) : format.formatUsdFromString(tab.totalUsd);
  const items = (tab: OrderTab) => t("openOrders.items", { count: tab.itemCount });
  const otherCashier = (tab: OrderTab) => (tab.order.cashierId !== userId ? tab.order.cashierName : null);
  const tooltip = (tab: OrderTab, now: number) => {
    const ago = heldAgo(tab.order.heldAt, now);
    return [name(tab), items(tab), ago ? t(`openOrders.ago.${ago.unit}`, { count: ago.count }) : null, otherCashier(tab)]
      .filter((part) => part !== null)
      .join(" · ");
  };
  const accessibleName = (tab: OrderTab) =>
    [name(tab), items(tab), total(tab), otherCashier(tab)].filter((part) => part !== null).join(", ");
  return { name, total, tooltip, accessibleName };
}

function NameForm({ initial, onSave, onCancel }: { initial: string; onSave: (label: string | null) => void; onCancel: () => void }) {
  const { t } = useTranslation("pos");
  const [text, setText] = useState(initial);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSave(text.trim() === "" ? null : text.trim());
  };
  return (
    <form className="order-name-form" onSubmit={submit}>
      <input
        autoFocus
        type="text"
        maxLength={60}
        aria-label={t("openOrders.nameLabel")}
        placeholder={t("openOrders.namePlaceholder")}
        value={text}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Escape") {
            event.preventDefault();
            onCancel();
          }
        }}
      />
      <button type="submit" className="order-strip-button">
        {t("openOrders.saveName")}
      </button>
      <button type="button" className="order-strip-button is-quiet" onClick={onCancel}>
        {t("openOrders.cancel")}
      </button>
    </form>
  );
}

/** Keeps the current tab in view as it changes and as the window is resized. */
function useCurrentInView(current: HTMLElement | null, currentId: string | null): void {
  useEffect(() => {
    const show = () => current?.scrollIntoView?.({ block: "nearest", inline: "nearest" });
    show();
    window.addEventListener("resize", show);
    return () => window.removeEventListener("resize", show);
  }, [current, currentId]);
}

export function OpenOrderTabs({ registerId }: { registerId: string }) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const actions = useOrderActions();
  const reload = useReloadOpenOrders();
  const [naming, setNaming] = useState(false);
  const [currentTab, setCurrentTab] = useState<HTMLElement | null>(null);
  const orders = useQuery(openOrdersQuery(server, registerId));
  const cart = useQuery(cartQuery(server, registerId));
  const list = orders.data ?? [];
  const tabs = orderTabs(list, cart.data);
  const current = tabs.find((tab) => tab.order.isCurrent) ?? null;
  const texts = useTabTexts(tabs);

  // A cart the list does not know yet is read again, once per cart.
  const reloadedFor = useRef<string | null>(null);
  const missing = orders.isSuccess && !orders.isFetching && listMissesCart(list, cart.data);
  useEffect(() => {
    const cartId = cart.data?.cartId ?? null;
    if (!missing || !cartId || reloadedFor.current === cartId) return;
    reloadedFor.current = cartId;
    void reload(registerId);
  }, [missing, cart.data?.cartId, registerId, reload]);
  useCurrentInView(currentTab, current?.order.cartId ?? null);

  const busy = actions.busy;
  const now = Date.now();
  return (
    <nav className="order-strip" aria-label={t("openOrders.strip")}>
      <div className="order-tabs" role="tablist">
        {tabs.map((tab) => {
          const Icon = tab.order.orderType ? ORDER_TYPE_ICONS[tab.order.orderType] : ShoppingBag;
          const isCurrent = tab.order.isCurrent;
          return (
            <button
              key={tab.order.cartId}
              ref={isCurrent ? setCurrentTab : undefined}
              type="button"
              role="tab"
              aria-selected={isCurrent}
              aria-label={texts.accessibleName(tab)}
              title={texts.tooltip(tab, now)}
              disabled={busy}
              className={`order-tab${isCurrent ? " is-current" : ""}`}
              onClick={() => {
                if (!isCurrent) actions.switchTo.mutate({ registerId, cartId: tab.order.cartId });
              }}
            >
              <Icon size={16} aria-hidden="true" />
              <OutsideText className="order-tab-name" text={texts.name(tab)} />
              <span className="order-tab-count">{tab.itemCount}</span>
              <span className="order-tab-total">{texts.total(tab)}</span>
            </button>
          );
        })}
      </div>
      {naming && current ? (
        <NameForm
          initial={current.order.label ?? ""}
          onCancel={() => setNaming(false)}
          onSave={(label) => {
            setNaming(false);
            actions.name.mutate({ registerId, label });
          }}
        />
      ) : (
        <div className="order-strip-actions">
          {current ? (
            <button
              type="button"
              className="order-strip-button is-icon"
              disabled={busy}
              aria-label={t("openOrders.name")}
              title={t("openOrders.name")}
              onClick={() => setNaming(true)}
            >
              <Pencil size={16} aria-hidden="true" />
            </button>
          ) : null}
          <button type="button" className="order-strip-button" disabled={busy} onClick={() => actions.setAside.mutate({ registerId })}>
            <Plus size={16} aria-hidden="true" />
            {t("openOrders.new")}
          </button>
          <Link to="/open-orders" className="order-strip-button is-quiet" disabled={busy}>
            {t("openOrders.all")}
          </Link>
        </div>
      )}
    </nav>
  );
}
