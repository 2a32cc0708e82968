// The ask for a delivery app's order number that the order-type bar and the
// start of payment share, and its dialog, which sets the app on the cart and
// then goes on with what was waiting; the till's list of apps is
// platform/till-cart's.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { create } from "zustand";
import type { Cart, DeliveryApp } from "../../../../../contract/server";
import { isolated } from "../../../platform/lib/outside-text";
import { toServerCallError } from "../../../domain/lib/call-error";
import { usePage } from "../../../platform/session/page-objects";
import { useCartMutation } from "../../../platform/till-cart/cart-queue";
import { useDeliveryApps } from "../../../platform/till-cart/delivery-apps";
import { appNumberEntry } from "../../../../../contract/rules/order-details";
import { OrderDialog } from "./order-dialog";
import "./order.css";

const APP_NUMBER_MAX_CHARS = 60;

interface AppNumberAsk {
  /** The order it was asked for: another order on screen does not take it. */
  cartId: string;
  appId: string;
  /** What the cashier was on the way to (payment), done once the app is set. */
  then: (() => void) | null;
}

const useAppNumberAsk = create<{ asking: AppNumberAsk | null }>(() => ({ asking: null }));

/** Opens the number dialog of an app for an order; `then` runs once the app is set on it. */
export function askAppNumber(cartId: string, appId: string, then: (() => void) | null = null): void {
  useAppNumberAsk.setState({ asking: { cartId, appId, then } });
}

/** Drops an open ask (for tests, which share the page between cases). */
export function dropAppNumberAsk(): void {
  useAppNumberAsk.setState({ asking: null });
}

/**
 * Where the number dialog is drawn: once on the sale screen, whichever
 * control asked. The ask is kept outside it, so a redraw of the screen (the
 * cart read again) keeps the dialog open; an ask for an order no longer on
 * screen is not shown.
 */
export function AppNumberHost({
  registerId,
  cart,
}: {
  registerId: string;
  cart: Pick<Cart, "cartId" | "deliveryAppId" | "appOrderNumber">;
}) {
  const asking = useAppNumberAsk((state) => state.asking);
  const apps = useDeliveryApps();
  if (!asking || asking.cartId !== cart.cartId) return null;
  const close = dropAppNumberAsk;
  return (
    <AppNumberDialog
      key={asking.appId}
      registerId={registerId}
      app={apps.find((a) => a.id === asking.appId) ?? null}
      appId={asking.appId}
      current={cart.deliveryAppId === asking.appId ? (cart.appOrderNumber ?? "") : ""}
      onClose={close}
      onSet={() => {
        close();
        asking.then?.();
      }}
    />
  );
}

function AppNumberDialog({
  registerId,
  app,
  appId,
  current,
  onClose,
  onSet,
}: {
  registerId: string;
  /** null: an app the till's list does not have. */
  app: DeliveryApp | null;
  appId: string;
  current: string;
  onClose: () => void;
  onSet: () => void;
}) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const [typed, setTyped] = useState(current);
  const name = isolated(app?.name ?? t("order.app.unknown"));
  // An app the till does not know is asked as if it needed its number.
  const entry = appNumberEntry(typed, app?.orderNumberRequired ?? true);
  const setApp = useCartMutation(
    "pos.cart.setDeliveryApp",
    (input: { registerId: string; appId: string; orderNumber: string | null }) => server.pos.cart.setDeliveryApp.mutate(input),
    { answersCart: true, meta: { ownsErrors: true }, onSuccess: onSet },
  );
  return (
    <OrderDialog title={t("order.app.title", { app: name })} onClose={onClose}>
      <form
        className="order-form"
        onSubmit={(event) => {
          event.preventDefault();
          if (entry.ready && !setApp.isPending) setApp.mutate({ registerId, appId, orderNumber: entry.number });
        }}
      >
        <p className="order-lead">{t("order.app.lead", { app: name })}</p>
        <label className="order-field">
          <span>{t("order.app.field", { app: name })}</span>
          <input
            className="order-input"
            value={typed}
            maxLength={APP_NUMBER_MAX_CHARS}
            // The number reads as typed, whichever way the page runs.
            dir="auto"
            autoComplete="off"
            spellCheck={false}
            onChange={(event) => setTyped(event.target.value)}
            aria-invalid={entry.note?.kind === "invalid" ? true : undefined}
            autoFocus
          />
        </label>
        {entry.note?.kind === "invalid" ? <p className="order-error">{t("order.app.invalid", { app: name })}</p> : null}
        {entry.note?.kind === "savedAs" ? (
          <p className="order-hint" role="status">
            {t("order.app.savedAs", { number: isolated(entry.note.number) })}
          </p>
        ) : null}
        {setApp.isError ? (
          <p className="order-error" role="alert">
            {toServerCallError(setApp.error).message}
          </p>
        ) : null}
        <div className="order-dialog-actions">
          <button type="submit" className="order-button" disabled={!entry.ready || setApp.isPending}>
            {entry.action === "without" ? t("order.app.without") : t("order.app.ringUp", { app: name })}
          </button>
        </div>
      </form>
    </OrderDialog>
  );
}
