// The customer picker: a search by name, phone or e-mail that runs 300 ms
// after the last key and only from two characters; a company with several
// ship-to locations asks which one; and, for those who may, the quick
// create of a customer with an optional delivery address.
import { useDebouncedValue } from "@mantine/hooks";
import { useMutation, useQuery } from "@tanstack/react-query";
import { Building2, UserRound } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { CustomerRecord, ShipToLocation } from "../../../../../contract/server";
import { hasPermission } from "../../../domain/account/permissions";
import { localeFormat } from "../../../platform/format/locale-format";
import { PhoneField } from "../../../platform/format/phone-field";
import { OutsideText } from "../../../platform/lib/outside-text";
import { toast } from "../../../platform/notify/toast-store";
import { cachedCustomerNotes, fromOfflineCache, useCachedCustomerCount } from "./picker-facts";
import { toServerCallError } from "../../../domain/lib/call-error";
import { procedureKey } from "../../../platform/server/query-client";
import { usePage } from "../../../platform/session/page-objects";
import { CUSTOMER_SEARCH_WAIT_MS, customerSearchQuery } from "../../../../../contract/rules/order-details";
import { OrderDialog, PickerSearch } from "./order-dialog";

export interface CustomerPickerProps {
  onChoose: (customer: CustomerRecord, location: ShipToLocation | null) => void;
  onClose: () => void;
}

export const CUSTOMER_SEARCH_LIMIT = 10;

export function CustomerPicker({ onChoose, onClose }: CustomerPickerProps) {
  const { t } = useTranslation("pos");
  const { session } = usePage();
  const mayCreate = session((state) => hasPermission(state.user, "pos.customer.create"));
  const [company, setCompany] = useState<CustomerRecord | null>(null);
  const [creating, setCreating] = useState(false);
  return (
    <OrderDialog title={t("order.picker.title")} onClose={onClose}>
      {company ? (
        <ShipToChoice company={company} onChoose={onChoose} onBack={() => setCompany(null)} />
      ) : creating ? (
        <QuickCreate onCreated={(customer) => onChoose(customer, null)} onBack={() => setCreating(false)} />
      ) : (
        <>
          <CustomerSearch onPick={(customer) => (customer.customerType === "company" ? setCompany(customer) : onChoose(customer, null))} />
          {mayCreate ? (
            <button type="button" className="order-button is-quiet" onClick={() => setCreating(true)}>
              {t("order.create.open")}
            </button>
          ) : null}
        </>
      )}
    </OrderDialog>
  );
}

function CustomerSearch({ onPick }: { onPick: (customer: CustomerRecord) => void }) {
  const { t } = useTranslation("pos");
  const { server, terminal } = usePage();
  const businessId = terminal.use().terminal?.businessId ?? null;
  const [typed, setTyped] = useState("");
  const [settled] = useDebouncedValue(typed, CUSTOMER_SEARCH_WAIT_MS);
  const query = customerSearchQuery(settled);
  const results = useQuery({
    queryKey: procedureKey("customer.search", { query, limit: CUSTOMER_SEARCH_LIMIT }),
    queryFn: () => server.customer.search.query({ query: query!, limit: CUSTOMER_SEARCH_LIMIT }),
    enabled: query !== null,
  });
  // Offline the answers come from the till's own cache, which says how many match and how old it is.
  const cached = query !== null && (results.data ?? []).some(fromOfflineCache);
  const counted = useCachedCustomerCount(businessId, query, cached);
  const format = localeFormat();
  return (
    <>
      <p className="order-lead">{t("order.picker.lead")}</p>
      <PickerSearch label={t("order.picker.search")} value={typed} onChange={setTyped} />
      {results.isError ? <p className="order-error">{toServerCallError(results.error).message}</p> : null}
      {query !== null && results.isSuccess && results.data.length === 0 ? <p className="order-lead">{t("order.picker.none")}</p> : null}
      {query !== null && results.data?.length ? (
        <ul className="order-list">
          {results.data.map((customer) => (
            <li key={customer.id}>
              <button type="button" className="order-choice" onClick={() => onPick(customer)}>
                {customer.customerType === "company" ? <Building2 aria-hidden size={18} /> : <UserRound aria-hidden size={18} />}
                <span className="order-choice-text">
                  <OutsideText text={customer.name} />
                  <span className="order-hint">
                    {customer.taxId ? (
                      <>
                        {t("order.picker.taxId")} <bdi>{customer.taxId}</bdi>
                      </>
                    ) : (
                      <bdi>{[customer.phone, customer.email].filter(Boolean).join(" · ")}</bdi>
                    )}
                  </span>
                  <CachedNotes notes={cachedCustomerNotes(customer, t, (amount) => format.formatUsdFromString(amount))} />
                </span>
              </button>
            </li>
          ))}
        </ul>
      ) : null}
      {cached && counted ? (
        <p className="order-lead">
          {t("customerPicker.counted", {
            shown: results.data?.length ?? 0,
            total: counted.total,
            time: format.formatDateTime(counted.syncedAt),
          })}
        </p>
      ) : null}
    </>
  );
}

function CachedNotes({ notes }: { notes: string[] }) {
  return notes.length > 0 ? <span className="order-hint">{notes.join(" · ")}</span> : null;
}

// A company with fewer than two locations is chosen at once, with its only one.
function ShipToChoice({
  company,
  onChoose,
  onBack,
}: {
  company: CustomerRecord;
  onChoose: CustomerPickerProps["onChoose"];
  onBack: () => void;
}) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const locations = useQuery({
    queryKey: procedureKey("customer.locations.list", { customerId: company.id }),
    queryFn: () => server.customer.locations.list.query({ customerId: company.id }),
  });
  const list = locations.data ?? [];
  const single = locations.isSuccess && list.length < 2;
  const only = single ? (list[0] ?? null) : undefined;
  const chosen = useRef(false);
  useEffect(() => {
    if (only === undefined || chosen.current) return;
    chosen.current = true;
    onChoose(company, only);
  }, [only, company, onChoose]);
  if (!locations.isSuccess || single) {
    return locations.isError ? <p className="order-error">{toServerCallError(locations.error).message}</p> : null;
  }
  return (
    <>
      <h3 className="order-subtitle">{t("order.picker.shipTo")}</h3>
      <ul className="order-list">
        {list.map((location) => (
          <li key={location.id}>
            <button type="button" className="order-choice" onClick={() => onChoose(company, location)}>
              <span className="order-choice-text">
                <OutsideText text={location.label} />
                <span className="order-hint">
                  <bdi>{[location.addressLine1, location.city].filter(Boolean).join(", ")}</bdi>
                  {location.isDefault ? ` · ${t("order.picker.default")}` : null}
                </span>
              </span>
            </button>
          </li>
        ))}
        <li>
          <button type="button" className="order-choice" onClick={() => onChoose(company, null)}>
            {t("order.picker.noShipTo")}
          </button>
        </li>
      </ul>
      <button type="button" className="order-button is-quiet" onClick={onBack}>
        {t("order.picker.back")}
      </button>
    </>
  );
}

interface AddressDraft {
  label: string;
  street: string;
  city: string;
  directions: string;
}

const NO_ADDRESS: AddressDraft = { label: "", street: "", city: "", directions: "" };

/** An address is started when any field has text, and complete with a street and a city. */
export function addressDraftState(draft: AddressDraft): "empty" | "incomplete" | "complete" {
  const started = (Object.values(draft) as string[]).some((value) => value.trim() !== "");
  if (!started) return "empty";
  return draft.street.trim() && draft.city.trim() ? "complete" : "incomplete";
}

function QuickCreate({ onCreated, onBack }: { onCreated: (customer: CustomerRecord) => void; onBack: () => void }) {
  const { t } = useTranslation("pos");
  const { server, session } = usePage();
  const mayAddAddress = session((state) => hasPermission(state.user, "pos.customer.address.add"));
  const [name, setName] = useState("");
  const [phone, setPhone] = useState("");
  const [phoneValid, setPhoneValid] = useState(false);
  const [address, setAddress] = useState<AddressDraft>(NO_ADDRESS);
  const addressState = mayAddAddress ? addressDraftState(address) : "empty";
  const create = useMutation({
    mutationKey: procedureKey("customer.create"),
    meta: { ownsErrors: true },
    mutationFn: async () => {
      const customer = await server.customer.create.mutate({ name: name.trim(), phone: phone.trim() });
      if (addressState === "complete") {
        try {
          await server.customer.addresses.add.mutate({
            customerId: customer.id,
            label: address.label.trim() || null,
            addressLine1: address.street.trim(),
            city: address.city.trim(),
            deliveryInstructions: address.directions.trim() || null,
          });
        } catch (error) {
          // The customer exists: they are still chosen, the address is not.
          toast.error(t("order.create.addressFailed"), toServerCallError(error).message);
        }
      }
      return customer;
    },
    onSuccess: onCreated,
  });
  const ready = name.trim() !== "" && phoneValid && addressState !== "incomplete" && !create.isPending;
  const field = (key: keyof AddressDraft, label: string) => (
    <label className="order-field">
      <span>{label}</span>
      <input
        className="order-input"
        value={address[key]}
        onChange={(event) => setAddress((was) => ({ ...was, [key]: event.target.value }))}
      />
    </label>
  );
  return (
    <form
      className="order-form"
      onSubmit={(event) => {
        event.preventDefault();
        if (ready) create.mutate();
      }}
    >
      <h3 className="order-subtitle">{t("order.create.open")}</h3>
      <label className="order-field">
        <span>{t("order.create.name")}</span>
        <input className="order-input" value={name} maxLength={200} onChange={(event) => setName(event.target.value)} autoFocus />
      </label>
      <PhoneField label={t("order.create.phone")} value={phone} onChange={setPhone} onValidityChange={setPhoneValid} required />
      {mayAddAddress ? (
        <fieldset className="order-fieldset">
          <legend>{t("order.create.address")}</legend>
          {field("label", t("order.create.label"))}
          {field("street", t("order.create.street"))}
          {field("city", t("order.create.city"))}
          {field("directions", t("order.create.directions"))}
          {addressState === "incomplete" ? <p className="order-error">{t("order.create.addressIncomplete")}</p> : null}
        </fieldset>
      ) : null}
      {create.isError ? (
        <p className="order-error" role="alert">
          {toServerCallError(create.error).message}
        </p>
      ) : null}
      <div className="order-dialog-actions">
        <button type="button" className="order-button is-quiet" onClick={onBack}>
          {t("order.picker.back")}
        </button>
        <button type="submit" className="order-button" disabled={!ready}>
          {create.isPending ? t("order.create.creating") : t("order.create.submit")}
        </button>
      </div>
    </form>
  );
}
