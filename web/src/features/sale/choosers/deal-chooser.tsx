// The deal chooser: a deal's fixed contents, and one section per slot in
// which the cashier picks its items, by tap or by scanning one. A slot's
// choices of one product share a card, which opens a step listing that
// product's sizes. A slot never takes more than its quantity; "Add deal" is
// allowed once every slot is full.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { Deal, DealOption } from "../../../../../contract/server";
import { usePage } from "../../../platform/session/page-objects";
import { activeSlot, amountText, changePick, dealComplete, dealSelections, slotCount, type DealPicks } from "../../../domain/till-core";
import { ChooserDialog } from "../../../platform/dialogs/chooser-dialog";
import { dealCards, type DealCard } from "./deal-cards";
import { lookupSingleItem, singleItemWarning } from "./code-lookup";

export interface DealChooserProps {
  deal: Deal | null;
  loading: boolean;
  onAdd: (selections: ReturnType<typeof dealSelections>) => Promise<string | null>;
  onClose: () => void;
}

export function DealChooser({ deal, loading, onAdd, onClose }: DealChooserProps) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const [picks, setPicks] = useState<DealPicks>({});
  const [chosenSlot, setChosenSlot] = useState<string | null>(null);
  const [search, setSearch] = useState("");
  const [note, setNote] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  /** The product whose sizes are listed, in its slot; null on the slots themselves. */
  const [step, setStep] = useState<{ slotId: string; productId: string } | null>(null);
  if (!deal) {
    return (
      <ChooserDialog title={t("sale.deal.title")} onClose={onClose}>
        <p>{loading ? t("sale.deal.loading") : t("sale.deal.gone")}</p>
      </ChooserDialog>
    );
  }
  const slots = deal.slots;
  const active = activeSlot(slots, picks, chosenSlot);
  const pick = (variantId: string, by: 1 | -1, slotId = active) => {
    const slot = slots.find((s) => s.id === slotId);
    if (slot) setPicks((current) => changePick(current, slot, variantId, by));
  };
  /** A typed or scanned code: one matching option is picked; otherwise the code is looked up. */
  const enter = async () => {
    const text = search.trim();
    if (!text) return;
    const needle = text.toLowerCase();
    const matches = slots
      .flatMap((s) => s.options.map((o) => ({ slot: s, option: o })))
      .filter(({ option }) => [option.productName, option.variantLabel ?? "", option.sku].some((v) => v.toLowerCase().includes(needle)));
    if (matches.length === 1) {
      pick(matches[0]!.option.variantId, 1, matches[0]!.slot.id);
      setSearch("");
      return;
    }
    if (matches.length > 1) return;
    const found = await lookupSingleItem(server, text);
    if (found.kind === "failed") return setNote(singleItemWarning(t, found, text));
    setSearch("");
    if (found.kind !== "item") return setNote(singleItemWarning(t, found, text));
    const fitting = slots.filter((s) => s.options.some((o) => o.variantId === found.variantId));
    if (fitting.length === 0) return setNote(t("sale.deal.notInDeal", { name: found.name }));
    const open =
      fitting.find((s) => s.id === active && slotCount(picks, s.id) < s.pickQuantity) ??
      fitting.find((s) => slotCount(picks, s.id) < s.pickQuantity);
    if (!open) return setNote(t("sale.deal.slotFull", { slot: fitting[0]!.name }));
    setNote(null);
    pick(found.variantId, 1, open.id);
  };
  const add = async () => {
    setBusy(true);
    const failure = await onAdd(dealSelections(picks));
    setBusy(false);
    if (failure) setNote(failure);
  };
  const stepSlot = step ? (slots.find((slot) => slot.id === step.slotId) ?? null) : null;
  const stepCard: DealCard | null =
    (stepSlot && dealCards(stepSlot.options).find((card) => card.productId === step!.productId && card.options.length > 1)) ?? null;
  const includes = deal.items.map((i) => (i.quantity > 1 ? `${i.quantity} × ${i.productName}` : i.productName)).join(", ");
  return (
    <ChooserDialog
      title={deal.name}
      description={
        <>
          <strong>{amountText(deal.priceUsd, "USD")}</strong> · {t("sale.deal.lead")}
          {includes ? (
            <>
              <br />
              {t("sale.deal.includes")}: {includes}
            </>
          ) : null}
        </>
      }
      onClose={onClose}
      onEscape={() => (stepCard ? setStep(null) : onClose())}
      wide
      footer={
        <button type="button" className="chooser-primary" disabled={busy || !dealComplete(slots, picks)} onClick={() => void add()}>
          {t("sale.deal.add")}
        </button>
      }
    >
      <input
        className="chooser-search"
        placeholder={t("sale.deal.search")}
        aria-label={t("sale.deal.search")}
        value={search}
        onChange={(event) => setSearch(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") void enter();
        }}
      />
      {note ? (
        <p className="chooser-warning" role="status">
          {note}
        </p>
      ) : null}
      {stepCard ? (
        <section className="deal-step" aria-label={stepCard.productName}>
          <button type="button" className="chooser-secondary deal-step-back" onClick={() => setStep(null)}>
            {t("choosers.deal.back")}
          </button>
          <h3>{stepCard.productName}</h3>
          <div className="deal-options">
            {stepCard.options.map((option) => (
              <PickRow
                key={option.variantId}
                label={option.variantLabel ?? option.productName}
                picked={picks[stepSlot!.id]?.[option.variantId] ?? 0}
                full={slotCount(picks, stepSlot!.id) >= stepSlot!.pickQuantity}
                onPick={(by) => pick(option.variantId, by, stepSlot!.id)}
              />
            ))}
          </div>
        </section>
      ) : (
        slots.map((slot) => {
          const count = slotCount(picks, slot.id);
          const full = count >= slot.pickQuantity;
          return (
            <section
              key={slot.id}
              className={slot.id === active ? "deal-slot deal-slot-active" : "deal-slot"}
              onClick={() => setChosenSlot(slot.id)}
            >
              <h3>
                {slot.name} <span className="deal-count">{t("sale.deal.chosen", { chosen: count, total: slot.pickQuantity })}</span>
              </h3>
              <div className="deal-options">
                {dealCards(slot.options).map((card) => {
                  const picked = card.options.reduce((sum, option) => sum + (picks[slot.id]?.[option.variantId] ?? 0), 0);
                  if (card.options.length === 1) {
                    const option = card.options[0]!;
                    return (
                      <PickRow
                        key={card.key}
                        label={optionLabel(option)}
                        picked={picked}
                        full={full}
                        onPick={(by) => pick(option.variantId, by, slot.id)}
                      />
                    );
                  }
                  return (
                    <button
                      key={card.key}
                      type="button"
                      className={picked > 0 ? "deal-card deal-option-picked" : "deal-card"}
                      // A full slot leaves open only the products already in it.
                      disabled={full && picked === 0}
                      onClick={() => {
                        setChosenSlot(slot.id);
                        setStep({ slotId: slot.id, productId: card.productId });
                      }}
                    >
                      <span>{card.productName}</span>
                      <span className="deal-card-options">{t("choosers.deal.options", { count: card.options.length })}</span>
                      <span className="deal-option-count">{picked}</span>
                    </button>
                  );
                })}
              </div>
            </section>
          );
        })
      )}
    </ChooserDialog>
  );
}

const optionLabel = (option: DealOption) => (option.variantLabel ? `${option.productName} · ${option.variantLabel}` : option.productName);

/** One choice with its count and its one-more and one-fewer buttons. */
function PickRow({ label, picked, full, onPick }: { label: string; picked: number; full: boolean; onPick: (by: 1 | -1) => void }) {
  const { t } = useTranslation("pos");
  return (
    <div className={picked > 0 ? "deal-option deal-option-picked" : "deal-option"}>
      <span>{label}</span>
      <span className="deal-option-count">{picked}</span>
      <button type="button" aria-label={t("sale.deal.removeOne", { name: label })} disabled={picked === 0} onClick={() => onPick(-1)}>
        −
      </button>
      <button type="button" aria-label={t("sale.deal.addOne", { name: label })} disabled={full} onClick={() => onPick(1)}>
        +
      </button>
    </div>
  );
}
