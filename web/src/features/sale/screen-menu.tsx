// The sale screen's own right-click menu, away from a product or a line:
// start afresh (the cart discarded, once confirmed and approved, with its
// customer and its type back to the business's default), hold the order, or
// go to the held orders or the cash drawer.
import { type MouseEvent } from "react";
import { useTranslation } from "react-i18next";
import type { Cart } from "../../../../contract/server";
import { ChooserDialog } from "../../platform/dialogs/chooser-dialog";
import { useDiscardQuestion } from "./discounts/void-order";
import { ContextMenu, menuPoint, useContextMenu } from "../../platform/lib/context-menu";
import { useOrderTypes } from "./order/order-type-bar";
import { usePage } from "../../platform/session/page-objects";
import { useCartMutation } from "../../platform/till-cart/cart-queue";
import { offer } from "../../platform/bus/bus";

// Where a right click keeps the browser's own menu or another menu of the screen.
const NOT_OURS = "[data-context-menu], input, textarea, select, [contenteditable='true'], dialog";

export function useSaleScreenMenu(registerId: string | null, cart: Cart | undefined) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const menu = useContextMenu();
  // The type a new order stands on: what the business's settings make the default.
  const fresh = useOrderTypes({ orderType: null }).current;
  const setCustomer = useCartMutation(
    "pos.cart.setCustomer",
    (input: { registerId: string; customerId: null }) => server.pos.cart.setCustomer.mutate(input),
    { meta: { ownsErrors: true } },
  );
  const setIdentity = useCartMutation(
    "pos.cart.setIdentity",
    (input: { registerId: string; orderType: NonNullable<typeof fresh> }) => server.pos.cart.setIdentity.mutate(input),
    { meta: { ownsErrors: true } },
  );
  // The customer and the order's type go back to a new order's once the cart is clear.
  const question = useDiscardQuestion(cart ? registerId : null, async () => {
    if (!registerId || !cart) return;
    if (cart.customerId) await setCustomer.mutateAsync({ registerId, customerId: null });
    if (fresh && cart.orderType !== fresh) await setIdentity.mutateAsync({ registerId, orderType: fresh });
  });
  const { asking, close, busy, failure } = question;
  const startAfresh = question.discard;
  const count = cart?.items.length ?? 0;

  const onContextMenu = (event: MouseEvent) => {
    if (event.defaultPrevented || (event.target instanceof Element && event.target.closest(NOT_OURS))) return;
    event.preventDefault();
    menu.open({
      ...menuPoint(event),
      entries: [
        {
          label: t("sale.screenMenu.newSale"),
          run: () => (count > 0 ? question.ask() : void startAfresh()),
          disabled: !registerId || !cart,
        },
        { label: t("sale.screenMenu.hold"), run: () => offer("pos:hold-order"), disabled: count === 0 },
        { label: t("sale.screenMenu.heldOrders"), run: () => offer("pos:navigate", { path: "/open-orders" }) },
        { label: t("sale.screenMenu.drawer"), run: () => offer("pos:navigate", { path: "/cash" }) },
      ],
    });
  };

  const rendered = (
    <>
      {menu.menu ? <ContextMenu menu={menu.menu} label={t("sale.screenMenu.label")} onClose={menu.close} /> : null}
      {asking ? (
        <ChooserDialog
          title={t("sale.screenMenu.discardTitle")}
          onClose={close}
          footer={
            <>
              <button type="button" className="chooser-secondary" data-autofocus onClick={close}>
                {t("sale.screenMenu.cancel")}
              </button>
              <button type="button" className="chooser-primary" disabled={busy} onClick={() => void startAfresh()}>
                {t("sale.screenMenu.discard")}
              </button>
            </>
          }
        >
          <p>{t("sale.screenMenu.discardBody", { count })}</p>
          {failure ? (
            <p className="chooser-error" role="alert">
              {failure}
            </p>
          ) : null}
        </ChooserDialog>
      ) : null}
      {question.approval}
    </>
  );
  return { onContextMenu, rendered };
}
