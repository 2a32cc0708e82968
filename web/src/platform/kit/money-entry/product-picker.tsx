// The product and variant picker of an entry line: the search cell over
// `catalog.entrySearch` from 3 characters, 250 ms after the last key, 12
// results, each with the variant's options, its SKU and its price. When the
// screen allows a quick add, the typed name can become a new product.
//
//   <ProductPicker label="Item" value={line.productName} onPick={(hit) => fillLine(hit)} onCreate={openQuickAdd} />
import type { EntrySearchHit } from "../../../../../contract/server";
import { SEARCH_RULES } from "../../../domain/kit/money-entry/search-rules";
import { localeFormat } from "../../format/locale-format";
import { OutsideText } from "../../lib/outside-text";
import { procedureKey } from "../../server/query-client";
import { usePage } from "../../session/page-objects";
import { SearchCell } from "./search-cell";

export interface ProductPickerProps {
  label: string;
  placeholder?: string;
  /** The chosen product's name, or null. */
  value: string | null;
  onPick: (hit: EntrySearchHit) => void;
  onClear?: () => void;
  onCreate?: (name: string) => void;
  disabled?: boolean;
}

const RULE = SEARCH_RULES.productEntry;

function HitLine({ hit }: { hit: EntrySearchHit }) {
  const { formatUsdFromString } = localeFormat();
  return (
    <>
      <OutsideText text={hit.variantName ? `${hit.productName} · ${hit.variantName}` : hit.productName} />
      <small>
        <bdi>{hit.sku}</bdi> · <bdi>{formatUsdFromString(hit.priceUsd)}</bdi>
      </small>
    </>
  );
}

export function ProductPicker({ value, onPick, ...props }: ProductPickerProps) {
  const { server } = usePage();
  const input = (query: string) => ({ query, limit: RULE.limit });
  return (
    <SearchCell<EntrySearchHit>
      {...props}
      rule={RULE}
      chosenName={value}
      queryKey={(query) => procedureKey("catalog.entrySearch", input(query))}
      search={(query) => server.catalog.entrySearch.query(input(query))}
      itemKey={(hit) => hit.variantId}
      renderItem={(hit) => <HitLine hit={hit} />}
      onPick={onPick}
    />
  );
}
