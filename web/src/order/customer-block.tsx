// The customer of the order on the cart panel: "Select Customer" while there
// is none, else the customer's name, phone, default address and a clear
// button. It follows the cart's customer as the server has it (another till,
// an opened order), and hears the in-page event that opens the picker. It is
// hidden on an employee sale, whose employee is the sale's customer.
import { useQuery } from "@tanstack/react-query";
import { X } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { Cart, CustomerAddress } from "../../../contract/server";
import { useModules } from "../access/modules";
import { OutsideText } from "../lib/outside-text";
import { toast } from "../notify/toast-store";
import { toServerCallError } from "../server/call-error";
import { procedureKey } from "../server/query-client";
import { usePage } from "../session/page-objects";
import { useCartMutation } from "../till-cart/cart-queue";
import { customerPickerRefusal } from "../till-core/order-details";
import { useTillEvent } from "../till-events/till-events";
import { CustomerPicker } from "./customer-picker";
import "./order.css";

export interface CustomerBlockProps {
  registerId: string;
  cart: Pick<Cart, "customerId" | "employeeId">;
}

export const CUSTOMER_MODULE = "customer-mgmt";

/** An address on one line: line 1, line 2, city and region, empty parts dropped. */
export function addressLine(address: Pick<CustomerAddress, "addressLine1" | "addressLine2" | "city" | "region">): string {
  return [address.addressLine1, address.addressLine2, address.city, address.region]
    .map((part) => part?.trim() ?? "")
    .filter(Boolean)
    .join(", ");
}

export function CustomerBlock({ registerId, cart }: CustomerBlockProps) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const directory = useModules((state) => state.modules.some((module) => module.id === CUSTOMER_MODULE));
  const [picking, setPicking] = useState(false);
  const setCustomer = useCartMutation(
    "pos.cart.setCustomer",
    (input: { registerId: string; customerId: string | null }) => server.pos.cart.setCustomer.mutate(input),
    {
      meta: { ownsErrors: true },
      onError: (error) => toast.error(t("order.customer.pricingFailed"), toServerCallError(error).message),
    },
  );
  useTillEvent("pos:open-customer-picker", () => {
    const refusal = customerPickerRefusal(cart, directory);
    if (refusal) toast.warning(t(`order.customer.refusal.${refusal}`));
    else setPicking(true);
  });
  if (!directory || cart.employeeId) return null;
  return (
    <div className="order-customer">
      {cart.customerId ? (
        <ChosenCustomer customerId={cart.customerId} onClear={() => setCustomer.mutate({ registerId, customerId: null })} />
      ) : (
        <button type="button" className="order-select" onClick={() => setPicking(true)}>
          {t("order.customer.select")} <span className="order-hint">{t("order.customer.optional")}</span>
        </button>
      )}
      {picking ? (
        <CustomerPicker
          onClose={() => setPicking(false)}
          onChoose={(customer) => {
            setPicking(false);
            setCustomer.mutate({ registerId, customerId: customer.id });
          }}
        />
      ) : null}
    </div>
  );
}

function ChosenCustomer({ customerId, onClear }: { customerId: string; onClear: () => void }) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const customer = useQuery({
    queryKey: procedureKey("customer.get", { id: customerId }),
    queryFn: () => server.customer.get.query({ id: customerId }),
  });
  const addresses = useQuery({
    queryKey: procedureKey("customer.addresses.list", { customerId }),
    queryFn: () => server.customer.addresses.list.query({ customerId }),
  });
  const failure = customer.isError ? toServerCallError(customer.error) : null;
  const offline = failure !== null && (failure.transport || failure.neverSent);
  const address = addresses.data?.find((a) => a.isDefault) ?? addresses.data?.[0];
  return (
    <div className="order-chosen">
      <div className="order-chosen-text">
        {offline ? <span>{t("order.customer.offline")}</span> : <OutsideText text={customer.data?.name ?? ""} className="order-name" />}
        {customer.data?.phone ? <bdi className="order-hint">{customer.data.phone}</bdi> : null}
        {failure && !offline ? <span className="order-error">{failure.message}</span> : null}
        {addresses.isSuccess ? (
          <span className="order-hint">
            {address ? <bdi>{[address.label, addressLine(address)].filter(Boolean).join(" · ")}</bdi> : t("order.customer.noAddresses")}
          </span>
        ) : null}
      </div>
      <button type="button" className="order-icon-button" aria-label={t("order.customer.clear")} onClick={onClear}>
        <X aria-hidden size={16} />
      </button>
    </div>
  );
}
