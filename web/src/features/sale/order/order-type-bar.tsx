// The order-type bar of the cart panel: one button per type the business
// offers (the order's own type kept when it is no longer offered), Alt+1 to
// Alt+9 for the n-th type, the table badge of a dine-in order, the table
// picker, the question before the type of an order with items changes, and
// the business's default type sent for a cart that has none.
// After the types, one button per delivery app: choosing one asks its order
// number, choosing the order's own app again takes it off, and so does a
// change of type.
import { useQuery } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { Cart, OrderType } from "../../../../../contract/server";
import { useModuleCheck } from "../../../platform/access/modules";
import { isolated } from "../../../platform/lib/outside-text";
import { useReloadOpenOrders } from "../../../platform/till-cart/order-actions";
import { procedureKey } from "../../../platform/server/query-client";
import { useConnectivity } from "../../../platform/server/use-connectivity";
import { usePage } from "../../../platform/session/page-objects";
import { useCartMutation } from "../../../platform/till-cart/cart-queue";
import {
  appsOnBar,
  defaultOrderType,
  offeredOrderTypes,
  orderTypeChoice,
  orderTypeForDigitKey,
} from "../../../../../contract/rules/order-details";
import { useDeliveryApps } from "../../../platform/till-cart/delivery-apps";
import { askAppNumber } from "./delivery-apps";
import { OrderDialog } from "./order-dialog";
import { TablePicker } from "./table-picker";
import "./order.css";

export interface OrderTypeBarProps {
  registerId: string;
  /** The register's cart, as `pos.cart.get` answers it. */
  cart: Cart;
  /** A drop-down instead of a row of buttons: the narrow screens' bar. */
  asSelect?: boolean;
}

const ORDER_TYPE_SETTINGS_FRESH_MS = 300_000;

/** The types offered to this cart and the one it stands on; `known` once the business's settings have answered or failed. */
export function useOrderTypes(cart: Pick<Cart, "orderType">): { offered: OrderType[]; current: OrderType | null; known: boolean } {
  const { server } = usePage();
  const enabled = useModuleCheck();
  const settings = useQuery({
    queryKey: procedureKey("business.orderTypes.get"),
    queryFn: () => server.business.orderTypes.get.query(),
    staleTime: ORDER_TYPE_SETTINGS_FRESH_MS,
  });
  const offered = offeredOrderTypes(enabled, settings.data?.enabled ?? null, cart.orderType);
  return {
    offered,
    current: cart.orderType ?? defaultOrderType(offered, settings.data?.default ?? null),
    known: settings.data !== undefined || settings.isError,
  };
}

/** Carts given their default type by this page, by register and cart: a bar drawn again before the cart comes back typed sends nothing more. */
const defaulted = new Set<string>();

/**
 * A cart without a type takes the business's default on the server too, so
 * its receipt, its kitchen ticket and the shift's figures name the type the
 * cashier saw; sent once per cart, after the settings are read, and only
 * while the server is reachable: a basket the till rings alone changes only
 * when the cashier changes it, so nothing the till does by itself makes it
 * one to hand back.
 */
function useDefaultTypeSent(registerId: string, cart: Cart, current: OrderType | null, known: boolean, send: (type: OrderType) => void) {
  const latestSend = useRef(send);
  latestSend.current = send;
  const reachable = useConnectivity().status !== "disconnected";
  const type = known && reachable && cart.orderType === null ? current : null;
  useEffect(() => {
    if (type === null) return;
    const key = `${registerId}:${cart.cartId}`;
    if (defaulted.has(key)) return;
    defaulted.add(key);
    latestSend.current(type);
  }, [type, registerId, cart.cartId]);
}

export function OrderTypeBar({ registerId, cart, asSelect = false }: OrderTypeBarProps) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const { offered, current, known } = useOrderTypes(cart);
  const [asking, setAsking] = useState<OrderType | null>(null);
  const [pickingTable, setPickingTable] = useState(false);
  const reloadOpenOrders = useReloadOpenOrders();
  // The open-order tabs name an order by its type: they are read again with the cart.
  const identityChange = useCartMutation(
    "pos.cart.setIdentity",
    (input: { registerId: string; orderType: OrderType; tableId?: string }) => server.pos.cart.setIdentity.mutate(input),
    { onSettled: (_data, _error, input) => reloadOpenOrders(input.registerId) },
  );
  const appChange = useCartMutation(
    "pos.cart.setDeliveryApp",
    (input: { registerId: string; appId: null }) => server.pos.cart.setDeliveryApp.mutate(input),
    { answersCart: true },
  );
  // The app goes first: its account leaves with it, and the order then takes the new type.
  const changeType = (input: { orderType: OrderType; tableId?: string }) => {
    if (cart.deliveryAppId) appChange.mutate({ registerId, appId: null });
    identityChange.mutate({ registerId, ...input });
  };
  const changing = identityChange.isPending || appChange.isPending;
  useDefaultTypeSent(registerId, cart, current, known, (orderType) => identityChange.mutate({ registerId, orderType }));

  const choose = (to: OrderType) => {
    const choice = orderTypeChoice(current, to, cart.items.length);
    if (choice === "pickTable") setPickingTable(true);
    else if (choice === "confirm") setAsking(to);
    else if (choice === "change") changeType({ orderType: to });
  };
  useAltDigitTypes(offered, choose);
  const label = (type: OrderType | null) => (type ? t(`order.type.${type}`) : "");

  return (
    <div className="order-type-bar" role="group" aria-label={t("order.type.label")}>
      {asSelect ? (
        // Held on the order's type: a change that asks first shows only once confirmed.
        <select
          className="order-type-select"
          aria-label={t("order.type.label")}
          value={current ?? ""}
          disabled={changing}
          onChange={(event) => choose(event.target.value as OrderType)}
        >
          {current === null ? <option value="" disabled /> : null}
          {offered.map((type) => (
            <option key={type} value={type}>
              {label(type)}
            </option>
          ))}
        </select>
      ) : (
        <div className="order-type-buttons">
          {offered.map((type) => (
            <button
              key={type}
              type="button"
              className="order-chip"
              aria-pressed={type === current}
              disabled={changing}
              onClick={() => choose(type)}
            >
              {label(type)}
            </button>
          ))}
        </div>
      )}
      <DeliveryAppButtons cart={cart} disabled={changing} onClear={() => appChange.mutate({ registerId, appId: null })} />
      {current === "dine_in" ? (
        <button type="button" className="order-table-badge" onClick={() => setPickingTable(true)}>
          {cart.tableName ? t("order.type.table", { name: isolated(cart.tableName) }) : t("order.type.selectTable")}
        </button>
      ) : null}
      {asking ? (
        <OrderDialog title={t("order.type.changeTitle", { to: label(asking) })} onClose={() => setAsking(null)}>
          <p>{t("order.type.changeBody", { from: label(current), to: label(asking) })}</p>
          <div className="order-dialog-actions">
            <button type="button" className="order-button is-quiet" onClick={() => setAsking(null)}>
              {t("order.type.keep")}
            </button>
            <button
              type="button"
              className="order-button"
              onClick={() => {
                changeType({ orderType: asking });
                setAsking(null);
              }}
            >
              {t("order.type.changeConfirm", { to: label(asking) })}
            </button>
          </div>
        </OrderDialog>
      ) : null}
      {pickingTable ? (
        <TablePicker
          currentTableId={cart.tableId}
          onClose={() => setPickingTable(false)}
          onPick={(tableId) => {
            changeType({ orderType: "dine_in", tableId });
            setPickingTable(false);
          }}
        />
      ) : null}
    </div>
  );
}

function DeliveryAppButtons({
  cart,
  disabled,
  onClear,
}: {
  cart: Pick<Cart, "cartId" | "deliveryAppId" | "appOrderNumber">;
  disabled: boolean;
  onClear: () => void;
}) {
  const { t } = useTranslation("pos");
  const apps = appsOnBar(useDeliveryApps(), cart.deliveryAppId);
  if (apps.length === 0) return null;
  return (
    <div className="order-type-buttons">
      {apps.map((app) => {
        const active = app.id === cart.deliveryAppId;
        const name = isolated("unknown" in app ? t("order.app.unknown") : app.name);
        return (
          <button
            key={app.id}
            type="button"
            className="order-chip is-app"
            aria-pressed={active}
            disabled={disabled}
            onClick={() => (active ? onClear() : askAppNumber(cart.cartId, app.id))}
          >
            {active && cart.appOrderNumber ? t("order.app.withNumber", { app: name, number: isolated(cart.appOrderNumber) }) : name}
          </button>
        );
      })}
    </div>
  );
}

// Alt with a digit by its physical key, so that an Arabic or French layout
// picks the same type; never while a dialog is open.
function useAltDigitTypes(offered: readonly OrderType[], choose: (type: OrderType) => void) {
  const latest = useRef({ offered, choose });
  useEffect(() => {
    latest.current = { offered, choose };
  });
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!event.altKey || event.ctrlKey || event.metaKey || event.shiftKey || event.repeat) return;
      if (document.querySelector("[aria-modal='true']")) return;
      const type = orderTypeForDigitKey(latest.current.offered, event.code);
      if (!type) return;
      event.preventDefault();
      latest.current.choose(type);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}
