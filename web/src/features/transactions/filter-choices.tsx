// The choices that narrow a list of transactions, each a select whose first
// option leaves it unused, and "Clear filters". The till's list and the
// back-office history share them; the history shows the first ones on its
// bar and the rest under "More filters".
import { useTranslation } from "react-i18next";
import { NO_FILTERS, type HistoryFilters } from "../../domain/till-core/transactions";

const CHOICES = {
  status: ["completed", "partly_refunded", "refunded", "voided", "suspended", "pending"],
  buyer: ["walk_in", "customer", "employee"],
  orderType: ["dine_in", "takeaway", "delivery", "drive_thru", "pickup", "online_order"],
  payment: ["cash", "card", "on_account", "cod", "split", "lira"],
  discount: ["any", "manual", "promo", "employee"],
  delivery: ["in_progress", "delivered", "cancelled", "awaiting_hand_in"],
} as const;
export type ChoiceFilter = keyof typeof CHOICES;

export function FilterSelect({
  name,
  filters,
  onChange,
}: {
  name: ChoiceFilter;
  filters: HistoryFilters;
  onChange: (next: HistoryFilters) => void;
}) {
  const { t } = useTranslation("pos");
  return (
    <label className="tx-filter">
      <span>{t(`transactions.filter.${name}.label`)}</span>
      <select
        value={filters[name] ?? ""}
        onChange={(event) => onChange({ ...filters, [name]: event.target.value === "" ? null : event.target.value })}
      >
        <option value="">{t("transactions.filter.any")}</option>
        {CHOICES[name].map((value) => (
          <option key={value} value={value}>
            {t(`transactions.filter.${name}.${value}`)}
          </option>
        ))}
      </select>
    </label>
  );
}

export function ApprovedToggle({ filters, onChange }: { filters: HistoryFilters; onChange: (next: HistoryFilters) => void }) {
  const { t } = useTranslation("pos");
  return (
    <label className="tx-filter tx-filter-check">
      <input type="checkbox" checked={filters.approved} onChange={(event) => onChange({ ...filters, approved: event.target.checked })} />
      <span>{t("transactions.filter.approved")}</span>
    </label>
  );
}

export function FilterChoices({ filters, onChange }: { filters: HistoryFilters; onChange: (next: HistoryFilters) => void }) {
  const { t } = useTranslation("pos");
  return (
    <div className="tx-filter-panel">
      {(Object.keys(CHOICES) as ChoiceFilter[]).map((name) => (
        <FilterSelect key={name} name={name} filters={filters} onChange={onChange} />
      ))}
      <ApprovedToggle filters={filters} onChange={onChange} />
      <button type="button" className="tx-clear" onClick={() => onChange(NO_FILTERS)}>
        {t("transactions.clearFilters")}
      </button>
    </div>
  );
}
