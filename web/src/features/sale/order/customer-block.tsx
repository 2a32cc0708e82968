// The customer of the order on the cart panel: "Select Customer" while there
// is none, else the customer's name, phone and a clear button, the address
// row that opens the customer's addresses, and the loyalty row with the card
// (or, for those who may, enrolling the customer). It follows the cart's
// customer as the server has it (another till, an opened order), and hears
// the in-page event that opens the picker. It is hidden on an employee sale,
// whose employee is the sale's customer.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { X } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { Cart } from "../../../../../contract/server";
import { CUSTOMER_MODULE, useModuleEnabled } from "../../../platform/access/modules";
import { hasPermission } from "../../../domain/account/permissions";
import { isolated, OutsideText } from "../../../platform/lib/outside-text";
import { toast } from "../../../platform/notify/toast-store";
import { toServerCallError } from "../../../domain/lib/call-error";
import { procedureKey } from "../../../platform/server/query-client";
import { usePage } from "../../../platform/session/page-objects";
import { useCartMutation } from "../../../platform/till-cart/cart-queue";
import { LOYALTY_MODULE, readsLoyaltyCard } from "../../../domain/loyalty/loyalty";
import { addressesLead, customerPickerRefusal } from "../../../../../contract/rules/order-details";
import { AddressPicker, addressText, defaultAddress, useAddressRights, type PickedAddress } from "./address-picker";
import { useBusHandler } from "../../../platform/bus/use-bus";
import { CustomerPicker } from "./customer-picker";
import { OrderDialog } from "./order-dialog";
import "./order.css";
import { addressesQuery, customerQuery, loyaltyCardQuery } from "../../../platform/server/queries";

export interface CustomerBlockProps {
  registerId: string;
  cart: Pick<Cart, "customerId" | "employeeId">;
}

export function CustomerBlock({ registerId, cart }: CustomerBlockProps) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const directory = useModuleEnabled(CUSTOMER_MODULE);
  const [picking, setPicking] = useState(false);
  const setCustomer = useCartMutation(
    "pos.cart.setCustomer",
    (input: { registerId: string; customerId: string | null }) => server.pos.cart.setCustomer.mutate(input),
    {
      meta: { ownsErrors: true },
      onError: (error) => toast.error(t("order.customer.pricingFailed"), toServerCallError(error).message),
    },
  );
  useBusHandler("pos:open-customer-picker", () => {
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
  const customer = useQuery(customerQuery(server, customerId));
  const failure = customer.isError ? toServerCallError(customer.error) : null;
  const offline = failure !== null && (failure.transport || failure.neverSent);
  return (
    <div className="order-chosen">
      <div className="order-chosen-text">
        {offline ? <span>{t("order.customer.offline")}</span> : <OutsideText text={customer.data?.name ?? ""} className="order-name" />}
        {customer.data?.phone ? <bdi className="order-hint">{customer.data.phone}</bdi> : null}
        {failure && !offline ? <span className="order-error">{failure.message}</span> : null}
        <AddressRow customerId={customerId} />
        <LoyaltyRow customerId={customerId} />
      </div>
      <button type="button" className="order-icon-button" aria-label={t("order.customer.clear")} onClick={onClear}>
        <X aria-hidden size={16} />
      </button>
    </div>
  );
}

function AddressRow({ customerId }: { customerId: string }) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const [open, setOpen] = useState(false);
  const addresses = useQuery(addressesQuery(server, customerId));
  if (!addresses.isSuccess) return null;
  const address = defaultAddress(addresses.data);
  return (
    <>
      <button type="button" className="order-row" onClick={() => setOpen(true)}>
        {address ? <span>{addressText(address)}</span> : t("order.customer.noAddresses")}
      </button>
      {open ? <AddressesDialog customerId={customerId} onClose={() => setOpen(false)} /> : null}
    </>
  );
}

function AddressesDialog({ customerId, onClose }: { customerId: string; onClose: () => void }) {
  const { t } = useTranslation("pos");
  const rights = useAddressRights();
  const [selected, setSelected] = useState<PickedAddress | null>(null);
  return (
    <OrderDialog title={t("order.addresses.title")} onClose={onClose}>
      <p className="order-lead">{t(`order.addresses.lead.${addressesLead(rights)}`)}</p>
      <AddressPicker customerId={customerId} selectedId={selected?.id ?? null} onSelect={setSelected} />
      <div className="order-dialog-actions">
        <button type="button" className="order-button" onClick={onClose}>
          {t("order.addresses.done")}
        </button>
      </div>
    </OrderDialog>
  );
}

function LoyaltyRow({ customerId }: { customerId: string }) {
  const { t } = useTranslation("pos");
  const { server, session } = usePage();
  const queryClient = useQueryClient();
  const moduleOn = useModuleEnabled(LOYALTY_MODULE);
  const mayView = session((state) => hasPermission(state.user, "pos.loyalty.view"));
  const mayEnroll = session((state) => hasPermission(state.user, "pos.loyalty.adjust"));
  const loyaltyCard = loyaltyCardQuery(server, customerId);
  const key = loyaltyCard.queryKey;
  const card = useQuery({
    ...loyaltyCard,
    enabled: readsLoyaltyCard({ customerId, moduleOn, mayView, mayRedeem: false, employeeSale: false }),
    retry: false,
  });
  const enroll = useMutation({
    mutationKey: procedureKey("loyalty.card.enroll"),
    meta: { ownsErrors: true },
    mutationFn: () => server.loyalty.card.enroll.mutate({ customerId }),
    onSuccess: (enrolled) => queryClient.setQueryData(key, enrolled),
  });
  if (!card.isSuccess) return null;
  if (card.data) {
    return (
      <span className="order-row is-static">
        <span>{isolated(card.data.cardNumber)}</span>
        <span>
          <bdi>{card.data.pointsBalance}</bdi> {t("order.loyalty.pts")}
        </span>
        {card.data.currentTier ? <span>{isolated(card.data.currentTier)}</span> : null}
      </span>
    );
  }
  if (!mayEnroll) return null;
  return (
    <span className="order-row is-static">
      <button type="button" className="order-button is-quiet" disabled={enroll.isPending} onClick={() => enroll.mutate()}>
        {enroll.isPending ? t("order.loyalty.enrolling") : t("order.loyalty.enroll")}
      </button>
      {enroll.isError ? (
        <span className="order-error" role="alert">
          {toServerCallError(enroll.error).message}
        </span>
      ) : null}
    </span>
  );
}
