// The person picker: a choice of the business's people, searched by name or
// e-mail 300 ms after the last key, fifty a request, with an optional status
// and an optional reason a person cannot be chosen. The chosen person is
// named even when they are not among the people the search shows: they are
// asked for by id.
import { useClickOutside, useDebouncedValue } from "@mantine/hooks";
import { useQuery } from "@tanstack/react-query";
import { ChevronDown } from "lucide-react";
import { useId, useState } from "react";
import { useTranslation } from "react-i18next";
import type { PersonRecord } from "../../../../contract/server";
import { SEARCH_DEBOUNCE_MS } from "../../domain/kit/search-pause";
import { OutsideText } from "../lib/outside-text";
import { procedureKey } from "../server/query-client";
import { usePage } from "../session/page-objects";
import "./people.css";

export const USER_PAGE_SIZE = 50;

export interface UserPickerProps {
  label: string;
  /** The chosen person's id. */
  value: string | null;
  onChange: (person: PersonRecord) => void;
  status?: "active" | "deactivated";
  /** Why a person cannot be chosen, or null when they can. */
  disabledReason?: (person: PersonRecord) => string | null;
}

function useChosenName(value: string | null, shown: readonly PersonRecord[]): string | null {
  const { server } = usePage();
  const onPage = shown.find((person) => person.id === value);
  const byId = useQuery({
    queryKey: procedureKey("pos.users.page", { ids: [value], limit: 1 }),
    queryFn: () => server.pos.users.page.query({ ids: [value!], limit: 1 }),
    enabled: value !== null && !onPage,
  });
  return onPage?.name ?? byId.data?.items[0]?.name ?? null;
}

export function UserPicker({ label, value, onChange, status = "active", disabledReason }: UserPickerProps) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const [open, setOpen] = useState(false);
  const [typed, setTyped] = useState("");
  const [settled] = useDebouncedValue(typed.trim(), SEARCH_DEBOUNCE_MS);
  const panel = useClickOutside(() => setOpen(false));
  const listId = useId();
  const input = { status, ...(settled ? { search: settled } : {}), limit: USER_PAGE_SIZE, offset: 0 };
  const people = useQuery({
    queryKey: procedureKey("pos.users.page", input),
    queryFn: () => server.pos.users.page.query(input),
    enabled: open,
  });
  const items = people.data?.items ?? [];
  const chosenName = useChosenName(value, items);
  const choose = (person: PersonRecord) => {
    onChange(person);
    setOpen(false);
  };
  return (
    <div className="user-picker" ref={panel}>
      <span className="user-picker-label">{label}</span>
      <button
        type="button"
        className="user-picker-button"
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={open ? listId : undefined}
        onClick={() => setOpen(!open)}
      >
        {chosenName ? <OutsideText text={chosenName} /> : <span className="user-picker-hint">{t("userPicker.choose")}</span>}
        <ChevronDown aria-hidden size={16} />
      </button>
      {open ? (
        <div className="user-picker-panel" onKeyDown={(event) => event.key === "Escape" && setOpen(false)}>
          <input
            type="search"
            aria-label={t("userPicker.search")}
            placeholder={t("userPicker.search")}
            value={typed}
            onChange={(event) => setTyped(event.target.value)}
            autoFocus
          />
          {people.isFetching ? <p className="user-picker-note">{t("userPicker.searching")}</p> : null}
          {people.isError ? (
            <p className="user-picker-note is-error" role="alert">
              {t("userPicker.failed")}
            </p>
          ) : null}
          {people.isSuccess && items.length === 0 ? <p className="user-picker-note">{t("userPicker.none")}</p> : null}
          {items.length > 0 ? (
            <ul id={listId} role="listbox" aria-label={label}>
              {items.map((person) => {
                const reason = disabledReason?.(person) ?? null;
                return (
                  <li key={person.id} role="option" aria-selected={person.id === value} aria-disabled={reason !== null}>
                    <button type="button" disabled={reason !== null} onClick={() => choose(person)}>
                      <OutsideText text={person.name} />
                      <small>
                        <bdi>{person.email}</bdi>
                        {reason ? ` · ${reason}` : null}
                      </small>
                    </button>
                  </li>
                );
              })}
            </ul>
          ) : null}
          {people.data && people.data.total > items.length ? (
            <p className="user-picker-note">{t("userPicker.more", { shown: items.length, total: people.data.total })}</p>
          ) : null}
        </div>
      ) : null}
    </div>
  );
}
