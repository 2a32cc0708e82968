// The search cell the party and product pickers share: a text box whose
// list asks the server once typing pauses and enough characters are typed,
// says "Keep typing…", "Searching…" and "No matches", and offers to create
// the typed name when the screen may. Arrows move, Enter picks (or creates
// when nothing matched), F2 creates, Escape closes, and a clear button
// empties the cell. Only the answer for the text now typed is shown.
//
//   <SearchCell label="Customer" rule={SEARCH_RULES.customerEntry} chosenName={customer?.name ?? null}
//     queryKey={(q) => procedureKey("customer.search", { query: q })} search={(q) => …}
//     itemKey={(c) => c.id} renderItem={(c) => c.name} onPick={setCustomer} onClear={() => setCustomer(null)} />
import { useDebouncedValue } from "@mantine/hooks";
import { type QueryKey, useQuery } from "@tanstack/react-query";
import { X } from "lucide-react";
import { type ReactNode, useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { partyCellKey } from "../../../domain/kit/money-entry/party-cell";
import { type SearchRule, searchState } from "../../../domain/kit/money-entry/search-rules";
import "./money-entry.css";

export interface SearchCellProps<T> {
  label: string;
  placeholder?: string;
  rule: SearchRule;
  queryKey: (query: string) => QueryKey;
  search: (query: string) => Promise<readonly T[]>;
  itemKey: (item: T) => string;
  renderItem: (item: T) => ReactNode;
  /** The chosen item's name, shown while the cell is not being typed in. */
  chosenName: string | null;
  onPick: (item: T) => void;
  /** Creating the typed name; without it the cell offers no creation. */
  onCreate?: (name: string) => void;
  onClear?: () => void;
  disabled?: boolean;
}

export function SearchCell<T>(props: SearchCellProps<T>) {
  const { label, placeholder, rule, chosenName, onPick, onCreate, onClear, disabled = false } = props;
  const { t } = useTranslation("admin");
  const [typed, setTyped] = useState("");
  const [open, setOpen] = useState(false);
  const [highlighted, setHighlighted] = useState(0);
  const [settled] = useDebouncedValue(typed, rule.waitMs);
  const listId = useId();
  const now = searchState(typed, rule);
  const asked = searchState(settled, rule);
  // An answer for text no longer typed is not shown: the person has moved on.
  const current = now.kind === "query" && asked.kind === "query" && asked.query === now.query;
  const query = asked.kind === "query" ? asked.query : "";
  const found = useQuery({
    queryKey: props.queryKey(query),
    queryFn: () => props.search(query),
    enabled: open && asked.kind === "query",
    retry: false,
  });
  const items = current && found.isSuccess ? found.data : [];
  const answered = current && found.isSuccess && !found.isFetching;
  const close = () => {
    setOpen(false);
    setTyped("");
    setHighlighted(0);
  };
  const pick = (item: T) => {
    close();
    onPick(item);
  };
  const create = (name: string) => {
    close();
    onCreate?.(name);
  };
  const onKeyDown = (event: React.KeyboardEvent<HTMLInputElement>) => {
    const outcome = partyCellKey(event.key, {
      highlighted,
      results: items.length,
      settled: answered,
      canCreate: onCreate !== undefined,
      typed,
    });
    if (outcome.kind === "none") return;
    event.preventDefault();
    if (outcome.kind === "move") setHighlighted(outcome.highlighted);
    else if (outcome.kind === "pick") pick(items[outcome.index]!);
    else if (outcome.kind === "create") create(outcome.name);
    else close();
  };
  const shown = open ? typed : (chosenName ?? typed);
  const optionId = (index: number) => `${listId}-${index}`;
  return (
    <div className="kit-search-cell">
      <div className="kit-search-cell-box">
        <input
          type="text"
          role="combobox"
          aria-label={label}
          aria-expanded={open}
          aria-controls={open && items.length > 0 ? listId : undefined}
          aria-autocomplete="list"
          aria-activedescendant={open && items.length > 0 ? optionId(highlighted) : undefined}
          placeholder={placeholder}
          value={shown}
          disabled={disabled}
          onChange={(event) => {
            setTyped(event.target.value);
            setHighlighted(0);
            setOpen(true);
          }}
          onFocus={() => chosenName === null && typed !== "" && setOpen(true)}
          onBlur={() => setOpen(false)}
          onKeyDown={onKeyDown}
        />
        {chosenName !== null || typed !== "" ? (
          <button
            type="button"
            className="kit-search-cell-clear"
            aria-label={t("kit.moneyEntry.search.clear")}
            disabled={disabled}
            onClick={() => {
              close();
              onClear?.();
            }}
          >
            <X aria-hidden size={14} />
          </button>
        ) : null}
      </div>
      {open ? (
        // A press inside the panel keeps the focus in the box, so the blur does not close it first.
        <div className="kit-search-cell-panel" onMouseDown={(event) => event.preventDefault()}>
          {now.kind === "short" ? <p className="kit-search-cell-note">{t("kit.moneyEntry.search.keepTyping")}</p> : null}
          {now.kind === "query" && (!current || found.isFetching) ? (
            <p className="kit-search-cell-note">{t("kit.moneyEntry.search.searching")}</p>
          ) : null}
          {current && found.isError ? (
            <p className="kit-search-cell-note is-error" role="alert">
              {t("kit.moneyEntry.search.failed")}
            </p>
          ) : null}
          {answered && items.length === 0 ? <p className="kit-search-cell-note">{t("kit.moneyEntry.search.none")}</p> : null}
          {items.length > 0 ? (
            <div id={listId} role="listbox" aria-label={label}>
              {items.map((item, index) => (
                <div
                  key={props.itemKey(item)}
                  id={optionId(index)}
                  role="option"
                  aria-selected={index === highlighted}
                  className="kit-search-cell-option"
                  onClick={() => pick(item)}
                >
                  {props.renderItem(item)}
                </div>
              ))}
            </div>
          ) : null}
          {onCreate && now.kind === "query" ? (
            <button type="button" className="kit-search-cell-create" onClick={() => create(typed.trim())}>
              {t("kit.moneyEntry.search.create", { name: typed.trim() })}
            </button>
          ) : null}
        </div>
      ) : null}
    </div>
  );
}
