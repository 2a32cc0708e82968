// The address picker the order's dialogs share: a customer's saved addresses
// to pick from (the default, else the first, picked when nothing is), and for
// those who may, making one the default, editing, deleting and adding one.
// Edits keep the fields this form does not show (line 2, region).
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import type { CustomerAddress, CustomerAddressFields } from "../../../../../contract/server";
import { hasPermission } from "../../../domain/account/permissions";
import { isolated } from "../../../platform/lib/outside-text";
import { toServerCallError } from "../../../domain/lib/call-error";
import { procedureKey } from "../../../platform/server/query-client";
import { usePage } from "../../../platform/session/page-objects";
import "./order.css";
import { addressesKey, addressesQuery } from "../../../platform/server/queries";

export interface PickedAddress {
  id: string;
  /** The address on one line. */
  line: string;
  directions: string | null;
}

export interface AddressRights {
  mayUpdate: boolean;
  mayAdd: boolean;
}

const LABEL_MAX_CHARS = 60;

/** An address on one line: line 1, line 2, city and region, empty parts dropped. */
export function addressLine(address: Pick<CustomerAddress, "addressLine1" | "addressLine2" | "city" | "region">): string {
  return [address.addressLine1, address.addressLine2, address.city, address.region]
    .map((part) => part?.trim() ?? "")
    .filter(Boolean)
    .join(", ");
}

/** The address as its row shows it: the label, if any, and the one-line form, each isolated. */
export function addressText(address: CustomerAddress): string {
  const line = isolated(addressLine(address));
  return address.label?.trim() ? `${isolated(address.label)} · ${line}` : line;
}

/** What the person signed in may do with a customer's addresses. */
export function useAddressRights(): AddressRights {
  const { session } = usePage();
  const mayUpdate = session((state) => hasPermission(state.user, "pos.customer.update"));
  const mayAdd = session((state) => hasPermission(state.user, "pos.customer.address.add"));
  return { mayUpdate, mayAdd };
}

/** The address an order takes when none is picked: the default, else the first. */
export function defaultAddress(addresses: readonly CustomerAddress[] | undefined): CustomerAddress | null {
  return addresses?.find((a) => a.isDefault) ?? addresses?.[0] ?? null;
}

const picked = (address: CustomerAddress | null): PickedAddress | null =>
  address && { id: address.id, line: addressLine(address), directions: address.deliveryInstructions };

export { addressesKey };

export function AddressPicker({
  customerId,
  selectedId,
  onSelect,
}: {
  customerId: string;
  selectedId: string | null;
  onSelect: (address: PickedAddress | null) => void;
}) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const queryClient = useQueryClient();
  const rights = useAddressRights();
  const [editing, setEditing] = useState<CustomerAddress | "new" | null>(null);
  const addresses = useQuery(addressesQuery(server, customerId));
  const list = addresses.data;
  const selected = list?.find((a) => a.id === selectedId) ?? null;
  useEffect(() => {
    if (list && !selected && list.length > 0) onSelect(picked(defaultAddress(list)));
  }, [list, selected, onSelect]);

  const answered = (next: CustomerAddress[]) => queryClient.setQueryData(addressesKey(customerId), next);
  const makeDefault = useMutation({
    mutationKey: procedureKey("customer.addresses.setDefault"),
    meta: { ownsErrors: true },
    mutationFn: (id: string) => server.customer.addresses.setDefault.mutate({ customerId, id }),
    onSuccess: answered,
  });
  const remove = useMutation({
    mutationKey: procedureKey("customer.addresses.delete"),
    meta: { ownsErrors: true },
    mutationFn: (id: string) => server.customer.addresses.delete.mutate({ customerId, id }),
    onSuccess: (left, id) => {
      answered(left);
      if (id === selectedId) onSelect(picked(defaultAddress(left)));
    },
  });

  if (editing) {
    return (
      <AddressForm
        customerId={customerId}
        address={editing === "new" ? null : editing}
        onSaved={(address) => {
          setEditing(null);
          void queryClient.invalidateQueries({ queryKey: addressesKey(customerId) });
          onSelect(picked(address));
        }}
        onCancel={() => setEditing(null)}
      />
    );
  }
  const saveFailure = makeDefault.isError ? makeDefault.error : null;
  return (
    <div className="order-addresses">
      {addresses.isError ? <p className="order-error">{toServerCallError(addresses.error).message}</p> : null}
      {list?.length === 0 ? <p className="order-lead">{t("order.customer.noAddresses")}</p> : null}
      {list?.length ? (
        <ul className="order-list">
          {list.map((address) => (
            <li key={address.id} className="order-address">
              <button
                type="button"
                className="order-choice"
                aria-pressed={address.id === selected?.id}
                onClick={() => onSelect(picked(address))}
              >
                <span className="order-choice-text">
                  <span>
                    {address.label ? <span className="order-name">{isolated(address.label)}</span> : null}
                    {address.isDefault ? <span className="order-badge"> {t("order.addresses.default")}</span> : null}
                  </span>
                  <span>{isolated(addressLine(address))}</span>
                  {address.deliveryInstructions ? <span className="order-hint">{isolated(address.deliveryInstructions)}</span> : null}
                </span>
              </button>
              {rights.mayUpdate ? (
                <div className="order-address-actions">
                  {address.isDefault ? null : (
                    <button
                      type="button"
                      className="order-button is-quiet"
                      disabled={makeDefault.isPending}
                      onClick={() => makeDefault.mutate(address.id)}
                    >
                      {t("order.addresses.makeDefault")}
                    </button>
                  )}
                  <button type="button" className="order-button is-quiet" onClick={() => setEditing(address)}>
                    {t("order.addresses.edit")}
                  </button>
                  <button
                    type="button"
                    className="order-button is-quiet"
                    disabled={remove.isPending}
                    onClick={() => remove.mutate(address.id)}
                  >
                    {t("order.addresses.delete")}
                  </button>
                </div>
              ) : null}
            </li>
          ))}
        </ul>
      ) : null}
      {saveFailure ? <Failure title={t("order.addresses.saveFailed")} error={saveFailure} /> : null}
      {remove.isError ? <Failure title={t("order.addresses.deleteFailed")} error={remove.error} /> : null}
      {rights.mayAdd ? (
        <button type="button" className="order-button is-quiet" onClick={() => setEditing("new")}>
          {t("order.addresses.new")}
        </button>
      ) : null}
    </div>
  );
}

function Failure({ title, error }: { title: string; error: unknown }) {
  return (
    <p className="order-error" role="alert">
      <strong>{title}</strong> {toServerCallError(error).message}
    </p>
  );
}

const blankToNull = (text: string) => (text.trim() === "" ? null : text.trim());

function AddressForm({
  customerId,
  address,
  onSaved,
  onCancel,
}: {
  customerId: string;
  /** null: a new address. */
  address: CustomerAddress | null;
  onSaved: (address: CustomerAddress) => void;
  onCancel: () => void;
}) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const [label, setLabel] = useState(address?.label ?? "");
  const [street, setStreet] = useState(address?.addressLine1 ?? "");
  const [city, setCity] = useState(address?.city ?? "");
  const [directions, setDirections] = useState(address?.deliveryInstructions ?? "");
  const save = useMutation({
    mutationKey: procedureKey(address ? "customer.addresses.update" : "customer.addresses.add"),
    meta: { ownsErrors: true },
    mutationFn: () => {
      const fields: CustomerAddressFields = {
        label: blankToNull(label),
        addressLine1: street.trim(),
        city: city.trim(),
        deliveryInstructions: blankToNull(directions),
      };
      if (!address) return server.customer.addresses.add.mutate({ customerId, ...fields });
      return server.customer.addresses.update.mutate({
        customerId,
        id: address.id,
        ...fields,
        addressLine2: address.addressLine2,
        region: address.region,
      });
    },
    onSuccess: onSaved,
  });
  const ready = street.trim() !== "" && city.trim() !== "" && !save.isPending;
  const field = (
    name: string,
    value: string,
    onChange: (value: string) => void,
    extra: { maxLength?: number; required?: boolean } = {},
  ) => (
    <label className="order-field">
      <span>{name}</span>
      <input className="order-input" value={value} onChange={(event) => onChange(event.target.value)} {...extra} />
    </label>
  );
  return (
    <form
      className="order-form"
      onSubmit={(event) => {
        event.preventDefault();
        if (ready) save.mutate();
      }}
    >
      <h3 className="order-subtitle">{address ? t("order.addresses.edit") : t("order.addresses.new")}</h3>
      {field(t("order.addresses.label"), label, setLabel, { maxLength: LABEL_MAX_CHARS })}
      {field(t("order.addresses.street"), street, setStreet, { required: true })}
      {field(t("order.addresses.city"), city, setCity, { required: true })}
      {field(t("order.addresses.directions"), directions, setDirections)}
      {save.isError ? <Failure title={t("order.addresses.saveFailed")} error={save.error} /> : null}
      <div className="order-dialog-actions">
        <button type="button" className="order-button is-quiet" onClick={onCancel}>
          {t("order.picker.back")}
        </button>
        <button type="submit" className="order-button" disabled={!ready}>
          {save.isPending ? t("order.addresses.saving") : t("order.addresses.save")}
        </button>
      </div>
    </form>
  );
}
