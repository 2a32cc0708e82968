// The options chooser ("Customize Item"): a product's option groups, each a
// single choice (radio list) or a multiple choice (check list, up to its
// maximum). The choice starts from the line's options or the defaults, and
// may be confirmed once every group has its minimum.
import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { ModifierGroup } from "../../../../../contract/server";
import { procedureKey } from "../../../platform/server/query-client";
import { usePage } from "../../../platform/session/page-objects";
import {
  amountText,
  choiceComplete,
  chosenOptionIds,
  initialChoice,
  keepChoice,
  snapshotOptionGroups,
  toggleOption,
  type OptionChoice,
  type PricingContext,
} from "../../../domain/till-core";
import { usdToLira } from "../../../../../contract/rules/currency";
import { nameIn } from "../product-names";
import { saleSnapshotFor, wholeSaleSnapshot } from "../../../domain/offline/sale-snapshot";
import { ChooserDialog } from "../../../platform/dialogs/chooser-dialog";
import { useChooserCall } from "./use-chooser-call";

export interface OptionsChooserProps {
  productId: string;
  businessId: string | null;
  name: string;
  pricing: PricingContext;
  /** The options already on the line when editing it. */
  chosen?: string[];
  onConfirm: (optionIds: string[]) => Promise<string | null>;
  onClose: () => void;
}

/** The product's groups kept with the sale snapshot, shown until (or instead of) the server's. */
function useLocalGroups(businessId: string | null, productId: string) {
  return useQuery({
    queryKey: ["sale.snapshot.options", businessId, productId],
    enabled: businessId !== null,
    queryFn: async (): Promise<ModifierGroup[]> => {
      const found = await saleSnapshotFor(businessId!, { productIds: [productId] });
      const stored = found === "whole" ? await wholeSaleSnapshot(businessId!) : found;
      // The snapshot keeps the groups as the server sent them, with their product and sort order.
      const kept = (stored?.snapshot.modifierGroups ?? []) as unknown as (ModifierGroup & { productId: string; sortOrder?: number })[];
      return snapshotOptionGroups(kept, productId);
    },
  });
}

export function OptionsChooser({ productId, businessId, name, pricing, chosen, onConfirm, onClose }: OptionsChooserProps) {
  const { t, i18n } = useTranslation("pos");
  const { server } = usePage();
  const remote = useQuery({
    queryKey: procedureKey("restaurant.modifiers.getProductModifiers", { productId }),
    queryFn: (): Promise<ModifierGroup[]> => server.restaurant.modifiers.getProductModifiers.query({ productId }),
  });
  const local = useLocalGroups(businessId, productId);
  // The server's answer wins once it comes; until then, or when it fails, the snapshot's groups.
  const groups = remote.isSuccess || !local.isSuccess || (remote.isPending && local.data.length === 0) ? remote : local;
  const list = groups.data ?? [];
  const [choice, setChoice] = useState<OptionChoice | null>(null);
  const current = choice ? keepChoice(list, choice) : initialChoice(list, chosen ?? null);
  const editing = chosen !== undefined;
  const adjustment = (usd: string, lbp: string | null) => {
    if (pricing.currency === "LBP") return amountText(lbp ?? usdToLira(usd, pricing.rate), "LBP", "auto");
    return amountText(usd, "USD", "auto");
  };
  const { busy, failure: error, run } = useChooserCall(onConfirm);
  const confirm = () => run(chosenOptionIds(list, current));
  return (
    <ChooserDialog
      title={t("sale.options.title")}
      description={name}
      onClose={onClose}
      footer={
        <button
          type="button"
          className="chooser-primary"
          disabled={busy || groups.isPending || !choiceComplete(list, current)}
          onClick={() => void confirm()}
        >
          {editing ? t("sale.options.save") : t("sale.options.add")}
        </button>
      }
    >
      {groups.isPending ? <p>{t("sale.chooser.loading")}</p> : null}
      {groups.isSuccess && list.length === 0 ? <p>{t("sale.options.none")}</p> : null}
      {list.map((group) => {
        const picked = current[group.modifierGroupId] ?? [];
        const single = group.selectionType === "single";
        const rule = single
          ? t("sale.options.exactly", { count: 1 })
          : group.maxSelections > 0
            ? t("sale.options.upTo", { max: group.maxSelections, count: picked.length })
            : null;
        return (
          <fieldset key={group.modifierGroupId} className="options-group">
            <legend>
              {nameIn(i18n.language, { name: group.groupName, nameAr: group.groupNameAr, nameFr: group.groupNameFr })}
              <span className="options-rule">
                {rule ? `${rule} · ` : ""}
                {group.isRequired ? t("sale.options.required") : t("sale.options.optional")}
              </span>
            </legend>
            {group.options.map((option) => (
              <label key={option.id} className="options-option">
                <input
                  type={single ? "radio" : "checkbox"}
                  name={group.modifierGroupId}
                  checked={picked.includes(option.id)}
                  onChange={() => setChoice(toggleOption(group, current, option.id))}
                />
                <span>{nameIn(i18n.language, option)}</span>
                {Number(option.priceAdjustmentUsd) !== 0 ? (
                  <span className="options-price">{adjustment(option.priceAdjustmentUsd, option.priceAdjustmentLbp)}</span>
                ) : null}
              </label>
            ))}
          </fieldset>
        );
      })}
      {error ? (
        <p className="chooser-error" role="alert">
          {error}
        </p>
      ) : null}
    </ChooserDialog>
  );
}
