// The customer and supplier search cells of the back office's forms and
// entry screens: the search cell over `customer.search` or
// `suppliers.search`, each result with a line that tells namesakes apart
// (a customer's phone or e-mail, a supplier's contact and phone). The entry
// screens' rule (2 characters, 12 results, 250 ms) is the default; a form
// passes the picker's.
//
//   <CustomerSearchCell label="Customer" value={customer} onChange={setCustomer} status="all"
//     onCreate={can("pos.customer.create") ? openQuickCustomer : undefined} />
import type { CustomerRecord, PartyStatus, SupplierHit } from "../../../../../contract/server";
import { SEARCH_RULES, type SearchRule } from "../../../domain/kit/money-entry/search-rules";
import { OutsideText } from "../../lib/outside-text";
import { procedureKey } from "../../server/query-client";
import { usePage } from "../../session/page-objects";
import { SearchCell } from "./search-cell";

export interface PartySearchProps<P> {
  label: string;
  placeholder?: string;
  /** The chosen party, or null. */
  value: { id: string; name: string } | null;
  /** A party picked, or null when the cell is cleared. */
  onChange: (party: P | null) => void;
  onCreate?: (name: string) => void;
  rule?: SearchRule;
  status?: PartyStatus;
  disabled?: boolean;
}

function PartyLine({ name, detail }: { name: string; detail: string | null }) {
  return (
    <>
      <OutsideText text={name} />
      {detail ? (
        <small>
          <bdi>{detail}</bdi>
        </small>
      ) : null}
    </>
  );
}

const joined = (...parts: (string | null)[]) => parts.filter((part) => part && part.trim()).join(" · ") || null;

export function CustomerSearchCell({ rule = SEARCH_RULES.customerEntry, status, ...props }: PartySearchProps<CustomerRecord>) {
  const { server } = usePage();
  const input = (query: string) => ({ query, limit: rule.limit, ...(status ? { status } : {}) });
  return (
    <SearchCell<CustomerRecord>
      {...props}
      rule={rule}
      chosenName={props.value?.name ?? null}
      queryKey={(query) => procedureKey("customer.search", input(query))}
      search={(query) => server.customer.search.query(input(query))}
      itemKey={(customer) => customer.id}
      renderItem={(customer) => <PartyLine name={customer.name} detail={customer.phone ?? customer.email} />}
      onPick={props.onChange}
      onClear={() => props.onChange(null)}
    />
  );
}

export function SupplierSearchCell({ rule = SEARCH_RULES.supplierEntry, status, ...props }: PartySearchProps<SupplierHit>) {
  const { server } = usePage();
  const input = (query: string) => ({ query, limit: rule.limit, ...(status ? { status } : {}) });
  return (
    <SearchCell<SupplierHit>
      {...props}
      rule={rule}
      chosenName={props.value?.name ?? null}
      queryKey={(query) => procedureKey("suppliers.search", input(query))}
      search={(query) => server.suppliers.search.query(input(query))}
      itemKey={(supplier) => supplier.id}
      renderItem={(supplier) => <PartyLine name={supplier.name} detail={joined(supplier.contactName, supplier.phone)} />}
      onPick={props.onChange}
      onClear={() => props.onChange(null)}
    />
  );
}
