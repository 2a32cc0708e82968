// The cost of the line being discounted, asked for only when the cashier
// presses "Show cost" (a person who may see costs).
import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { CartItem } from "../../../../../contract/server";
import { procedureKey } from "../../../platform/server/query-client";
import { usePage } from "../../../platform/session/page-objects";
import { type CostAnswer, costSentences } from "./cost-check";

export const COST_PERMISSION = "admin.catalog.cost.view";

export function CostSection({ item }: { item: CartItem }) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const [asked, setAsked] = useState(false);
  const cost = useQuery({
    queryKey: procedureKey("catalog.variantCost", { variantId: item.variantId }),
    queryFn: () => server.catalog.variantCost.query({ variantId: item.variantId }),
    enabled: asked,
    retry: false,
  });
  if (!asked) {
    return (
      <button type="button" className="chooser-secondary discount-cost-button" onClick={() => setAsked(true)}>
        {t("discount.cost.show")}
      </button>
    );
  }
  const answer: CostAnswer = cost.isError ? { state: "failed" } : cost.data ? { state: "known", cost: cost.data } : { state: "loading" };
  const [first, ...more] = costSentences(answer, { unitPriceUsd: Number(item.unitPriceUsd), pack: item.packName !== null });
  return (
    <section className="discount-cost" aria-live="polite">
      <p className={answer.state === "failed" ? "chooser-error" : "discount-cost-main"}>{t(first!.key, first!.values)}</p>
      {more.map((sentence) => (
        <p key={sentence.key} className="chooser-hint">
          {t(sentence.key, sentence.values)}
        </p>
      ))}
    </section>
  );
}
