// The quick count: products counted on the shelf at the register's location,
// each against the stock the books hold there, submitted together as one
// partial count for review; beside it, the location's recent counts.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { Trash2 } from "lucide-react";
import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { toServerCallError } from "../../domain/lib/call-error";
import {
  addToCount,
  countDifference,
  countSubmission,
  isCounted,
  stepCount,
  type CountEntry,
  type PickedProduct,
} from "../../domain/till-core/quick-stock";
import { toast } from "../../platform/notify/toast-store";
import { ProductLookupField } from "../../platform/product-lookup/product-lookup-field";
import { usePage } from "../../platform/session/page-objects";
import { useTillSession } from "../../platform/session/till-session";
import { CountHistory, countHistoryKey } from "./count-history";
import { QuantityField } from "./quantity-field";
import { StockScreen, type StockLocation } from "./stock-screen";

function CountRow(props: { entry: CountEntry; missing: boolean; onChange: (countedQty: string) => void; onRemove: () => void }) {
  const { t } = useTranslation("pos");
  const { entry } = props;
  const difference = countDifference(entry);
  return (
    <li className="quick-stock-entry" aria-label={entry.productName}>
      <div className="quick-stock-entry-name">
        <strong>{entry.productName}</strong>
        <bdi className="quick-stock-sku">{entry.sku}</bdi>
        <span className="quick-stock-system">
          {entry.systemQty === null ? (
            t("quickStock.count.systemUnknown")
          ) : (
            <>
              {t("quickStock.count.systemQty")}
              {t("quickStock.labelSeparator")}
              <bdi>{entry.systemQty}</bdi>
            </>
          )}
          {difference ? <bdi className={`quick-stock-difference is-${difference.tone}`}> ({difference.text})</bdi> : null}
        </span>
        {props.missing ? (
          <span className="quick-stock-problem" role="alert">
            {t("quickStock.count.enterQuantity")}
          </span>
        ) : null}
      </div>
      <QuantityField
        productName={entry.productName}
        value={entry.countedQty}
        invalid={props.missing}
        onChange={props.onChange}
        onStep={(delta) => props.onChange(stepCount(entry.countedQty, delta))}
      />
      <button
        type="button"
        className="quick-stock-remove"
        aria-label={t("quickStock.remove", { name: entry.productName })}
        onClick={props.onRemove}
      >
        <Trash2 size={16} aria-hidden />
      </button>
    </li>
  );
}

function useCountList(location: StockLocation) {
  const { server } = usePage();
  const [entries, setEntries] = useState<CountEntry[]>([]);
  const [missing, setMissing] = useState<ReadonlySet<string>>(new Set());
  const current = useRef(entries);
  current.current = entries;

  const add = async (product: PickedProduct) => {
    // A listed product is only counted once more; its stock was read when it joined.
    if (isCounted(current.current, product.variantId)) {
      setEntries((list) => addToCount(list, product, null));
      return;
    }
    const systemQty = await server.inventory.getVariantStockAtLocation
      .query({ variantId: product.variantId, locationId: location.id })
      .then((answer) => answer.quantity)
      .catch(() => null);
    setEntries((list) => addToCount(list, product, systemQty));
  };
  const change = (variantId: string, countedQty: string) => {
    setEntries((list) => list.map((entry) => (entry.variantId === variantId ? { ...entry, countedQty } : entry)));
    setMissing((ids) => (ids.has(variantId) ? new Set([...ids].filter((id) => id !== variantId)) : ids));
  };
  const remove = (variantId: string) => setEntries((list) => list.filter((entry) => entry.variantId !== variantId));
  // The counted products leave at once, not at the next drawing: a press in
  // between finds nothing to send again. A product scanned while the count
  // was on its way stays for the next one.
  const clearSent = (sent: ReadonlySet<string>) => {
    const left = (list: CountEntry[]) => list.filter((entry) => !sent.has(entry.variantId));
    current.current = left(current.current);
    setEntries(left);
  };
  return { entries, current, clearSent, missing, setMissing, add, change, remove };
}

function QuickCount({ location }: { location: StockLocation }) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const queryClient = useQueryClient();
  const registerId = useTillSession((state) => state.registerId);
  const list = useCountList(location);
  const title = t("quickStock.count.title");
  // Set at the press, not at the next drawing: a second press in between sends nothing.
  const sending = useRef(false);
  const submit = useMutation({
    mutationFn: (items: { variantId: string; countedQuantity: string }[]) =>
      server.advancedInventory.cycleCount.createQuickCount.mutate({ locationId: location.id, registerId: registerId!, items }),
    onSuccess: (_answer, items) => {
      toast.success(title, t("quickStock.count.submitted"));
      list.clearSent(new Set(items.map((item) => item.variantId)));
      void queryClient.invalidateQueries({ queryKey: countHistoryKey(location.id) });
    },
    onError: (error) => toast.error(title, toServerCallError(error).message.trim() || t("quickStock.count.failed")),
    onSettled: () => {
      sending.current = false;
    },
  });
  const onSubmit = () => {
    if (sending.current || !registerId) return;
    const plan = countSubmission(list.current.current);
    if (plan.kind === "refuse") {
      list.setMissing(new Set(plan.missing));
      return;
    }
    sending.current = true;
    submit.mutate(plan.items);
  };
  return (
    <div className="quick-stock-halves">
      <div className="quick-stock-panel">
        <div className="quick-stock-panel-head">
          <span>{t("quickStock.count.entries", { count: list.entries.length })}</span>
        </div>
        <ProductLookupField title={title} addLabel={t("quickStock.add")} onPick={(product) => void list.add(product)} />
        {list.entries.length === 0 ? (
          <p className="quick-stock-empty">{t("quickStock.count.empty")}</p>
        ) : (
          <ul className="quick-stock-entries">
            {list.entries.map((entry) => (
              <CountRow
                key={entry.variantId}
                entry={entry}
                missing={list.missing.has(entry.variantId)}
                onChange={(text) => list.change(entry.variantId, text)}
                onRemove={() => list.remove(entry.variantId)}
              />
            ))}
          </ul>
        )}
        <button type="button" className="quick-stock-submit" disabled={list.entries.length === 0 || submit.isPending} onClick={onSubmit}>
          {submit.isPending ? t("quickStock.count.saving") : t("quickStock.count.submit")}
        </button>
      </div>
      <CountHistory location={location} />
    </div>
  );
}

export function QuickCountPage() {
  const { t } = useTranslation("pos");
  return <StockScreen title={t("quickStock.count.title")}>{(location) => <QuickCount location={location} />}</StockScreen>;
}
