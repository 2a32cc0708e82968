// The quick waste: products thrown away at the register's location, each with
// its quantity, reason and notes, recorded one after another. A recorded
// product leaves the list at once; one that was refused stays, and the
// message names it.
import { useQueryClient } from "@tanstack/react-query";
import { Trash2 } from "lucide-react";
import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import {
  WASTE_REASONS,
  addToWaste,
  recordWaste,
  stepWaste,
  wasteOutcome,
  wasteProblems,
  wasteTotals,
  type WasteEntry,
  type WasteReason,
} from "../../domain/till-core/quick-stock";
import { toast } from "../../platform/notify/toast-store";
import { ProductLookupField } from "../../platform/product-lookup/product-lookup-field";
import { usePage } from "../../platform/session/page-objects";
import { QuantityField } from "./quantity-field";
import { StockScreen, type StockLocation } from "./stock-screen";

function WasteRow(props: { entry: WasteEntry; problem: boolean; onChange: (entry: WasteEntry) => void; onRemove: () => void }) {
  const { t } = useTranslation("pos");
  const { entry, onChange } = props;
  return (
    <li className="quick-stock-entry is-waste" aria-label={entry.productName}>
      <div className="quick-stock-entry-name">
        <strong>{entry.productName}</strong>
        <bdi className="quick-stock-sku">{entry.sku}</bdi>
        {props.problem ? (
          <span className="quick-stock-problem" role="alert">
            {t("quickStock.waste.mustBePositive")}
          </span>
        ) : null}
      </div>
      <QuantityField
        productName={entry.productName}
        value={entry.quantity}
        invalid={props.problem}
        onChange={(quantity) => onChange({ ...entry, quantity })}
        onStep={(delta) => onChange({ ...entry, quantity: stepWaste(entry.quantity, delta) })}
      />
      <button
        type="button"
        className="quick-stock-remove"
        aria-label={t("quickStock.remove", { name: entry.productName })}
        onClick={props.onRemove}
      >
        <Trash2 size={16} aria-hidden />
      </button>
      <div className="quick-stock-waste-details">
        <select
          aria-label={t("quickStock.waste.reasonOf", { name: entry.productName })}
          value={entry.reason}
          onChange={(event) => onChange({ ...entry, reason: event.target.value as WasteReason })}
        >
          <option value="" disabled>
            {t("quickStock.waste.reasonPlaceholder")}
          </option>
          {WASTE_REASONS.map((reason) => (
            <option key={reason} value={reason}>
              {t(`quickStock.waste.reason.${reason}`)}
            </option>
          ))}
        </select>
        <input
          type="text"
          maxLength={500}
          placeholder={t("quickStock.waste.notes")}
          aria-label={t("quickStock.waste.notesOf", { name: entry.productName })}
          value={entry.notes}
          onChange={(event) => onChange({ ...entry, notes: event.target.value })}
        />
      </div>
    </li>
  );
}

function useWasteSubmit(location: StockLocation, entries: { readonly current: readonly WasteEntry[] }, drop: (variantId: string) => void) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const queryClient = useQueryClient();
  const [sending, setSending] = useState(false);
  // Set at the press, not at the next drawing: a second press in between records nothing twice.
  const running = useRef(false);
  const title = t("quickStock.waste.title");
  const submit = async () => {
    if (running.current) return;
    running.current = true;
    setSending(true);
    try {
      const run = await recordWaste(entries.current, location.id, (request) => server.production.waste.record.mutate(request), drop);
      const outcome = wasteOutcome(run);
      if (run.recorded > 0) {
        void queryClient.invalidateQueries({
          predicate: (query) => typeof query.queryKey[0] === "string" && query.queryKey[0].startsWith("production.waste."),
        });
      }
      if (outcome.kind === "all") toast.success(title, t("quickStock.waste.recorded"));
      else if (outcome.kind === "none") toast.error(title, outcome.message ?? t("quickStock.waste.failed"));
      else toast.error(t("quickStock.waste.partial", outcome), outcome.message ?? t("quickStock.waste.failed"));
    } finally {
      running.current = false;
      setSending(false);
    }
  };
  return { sending, submit };
}

function QuickWaste({ location }: { location: StockLocation }) {
  const { t } = useTranslation("pos");
  const [entries, setEntries] = useState<WasteEntry[]>([]);
  const [problems, setProblems] = useState<ReadonlySet<string>>(new Set());
  // What a press submits: the list as it is now, with what was recorded already gone
  // even before the screen draws again.
  const current = useRef(entries);
  current.current = entries;
  const drop = (variantId: string) => {
    current.current = current.current.filter((entry) => entry.variantId !== variantId);
    setEntries((list) => list.filter((entry) => entry.variantId !== variantId));
  };
  const { sending, submit } = useWasteSubmit(location, current, drop);
  const totals = wasteTotals(entries);
  const change = (next: WasteEntry) => {
    setEntries((list) => list.map((entry) => (entry.variantId === next.variantId ? next : entry)));
    setProblems((ids) => (ids.has(next.variantId) ? new Set([...ids].filter((id) => id !== next.variantId)) : ids));
  };
  const onSubmit = () => {
    const refused = wasteProblems(entries);
    setProblems(new Set(refused));
    if (refused.length === 0 && entries.length > 0) void submit();
  };
  return (
    <div className="quick-stock-panel is-single">
      <div className="quick-stock-panel-head">
        <span>{t("quickStock.waste.items", { count: totals.items })}</span>
        <span>
          <bdi>{totals.quantity}</bdi> {t("quickStock.waste.quantity")}
        </span>
      </div>
      <ProductLookupField
        title={t("quickStock.waste.title")}
        addLabel={t("quickStock.add")}
        onPick={(product) => setEntries((list) => addToWaste(list, product))}
      />
      {entries.length === 0 ? (
        <p className="quick-stock-empty">{t("quickStock.waste.empty")}</p>
      ) : (
        <ul className="quick-stock-entries">
          {entries.map((entry) => (
            <WasteRow
              key={entry.variantId}
              entry={entry}
              problem={problems.has(entry.variantId)}
              onChange={change}
              onRemove={() => drop(entry.variantId)}
            />
          ))}
        </ul>
      )}
      <button type="button" className="quick-stock-submit" disabled={entries.length === 0 || sending} onClick={onSubmit}>
        {sending ? t("quickStock.waste.submitting") : t("quickStock.waste.submit")}
      </button>
    </div>
  );
}

export function QuickWastePage() {
  const { t } = useTranslation("pos");
  return (
    <StockScreen title={t("quickStock.waste.title")} subtitle={t("quickStock.waste.subtitle")}>
      {(location) => <QuickWaste location={location} />}
    </StockScreen>
  );
}
