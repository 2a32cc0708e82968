// The order's details as the cart panel shows them: the order type (on a
// narrow screen it sits in the sale screen's bar instead), the employee sale
// and the customer. It also hears the in-page event for the
// delivery details, which open only on a delivery order.
import { useTranslation } from "react-i18next";
import type { Cart } from "../../../../../contract/server";
import { toast } from "../../../platform/notify/toast-store";
import { deliveryDetailsRefused } from "../../../../../contract/rules/order-details";
import { useBusHandler } from "../../../platform/bus/use-bus";
import { CustomerBlock } from "./customer-block";
import { EmployeeSaleBlock } from "./employee-sale";
import { OrderTypeBar, useOrderTypes } from "./order-type-bar";
import "./order.css";

export interface OrderDetailsProps {
  registerId: string;
  /** The register's cart, as `pos.cart.get` answers it. */
  cart: Cart;
  /** Opens the delivery details of a delivery order, without going on to payment. */
  onDeliveryDetails?: () => void;
  /** The order type is chosen elsewhere: in the narrow screens' bar. */
  withoutOrderType?: boolean;
}

export function OrderDetails({ registerId, cart, onDeliveryDetails, withoutOrderType = false }: OrderDetailsProps) {
  const { t } = useTranslation("pos");
  const { current } = useOrderTypes(cart);
  useBusHandler("pos:delivery-details", () => {
    if (deliveryDetailsRefused(current)) toast.warning(t("order.delivery.notDelivery"));
    else onDeliveryDetails?.();
  });
  return (
    <section className="order-details">
      {withoutOrderType ? null : <OrderTypeBar registerId={registerId} cart={cart} />}
      <div className="order-people">
        <EmployeeSaleBlock registerId={registerId} cart={cart} />
        <CustomerBlock registerId={registerId} cart={cart} />
      </div>
    </section>
  );
}
