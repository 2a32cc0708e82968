// The payment dialog's loyalty block: the customer's card, read when the
// sale may use it, and the points the cashier redeems from it as credit
// off the amount due. Redeeming needs the server to check the balance.
import { useQuery } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { usePage } from "../../platform/session/page-objects";
import { amountText } from "../../domain/till-core";
import {
  type LoyaltyGates,
  type LoyaltyRedemption,
  type RedeemableCard,
  readsLoyaltyCard,
  redeemableCard,
} from "../../domain/loyalty/loyalty";
import { loyaltyCardQuery } from "../../platform/server/queries";

/** The card to redeem from, when the dialog offers it; a card that cannot be read offers nothing. */
export function useRedeemableCard(gates: LoyaltyGates, reachable: boolean): RedeemableCard | null {
  const { server } = usePage();
  const customerId = gates.customerId ?? "";
  const card = useQuery({
    ...loyaltyCardQuery(server, customerId),
    enabled: readsLoyaltyCard(gates) && reachable,
    retry: false,
  });
  return redeemableCard(gates, card.data);
}

export function LoyaltyRedeem({
  card,
  points,
  redemption,
  reachable,
  onPoints,
  onMax,
}: {
  card: RedeemableCard;
  points: string;
  redemption: LoyaltyRedemption | null;
  reachable: boolean;
  onPoints: (points: string) => void;
  onMax: () => void;
}) {
  const { t } = useTranslation("pos");
  return (
    <section className="payment-loyalty" aria-label={t("payment.loyalty.title")}>
      <div className="payment-loyalty-head">
        <h3 className="payment-subtitle">{t("payment.loyalty.title")}</h3>
        <span>
          {t("payment.loyalty.balance")} <strong dir="ltr">{card.pointsBalance}</strong> {t("payment.loyalty.pts")}
        </span>
      </div>
      <div className="payment-quick">
        <input
          className="chooser-search payment-loyalty-field"
          aria-label={t("payment.loyalty.title")}
          inputMode="numeric"
          type="number"
          min={card.program.minRedeemPoints}
          max={card.pointsBalance}
          step={1}
          placeholder={String(card.program.minRedeemPoints)}
          disabled={!reachable}
          value={points}
          onChange={(event) => onPoints(event.target.value)}
        />
        <button type="button" className="payment-note-button" disabled={!reachable} onClick={onMax}>
          {t("payment.loyalty.max")}
        </button>
        {redemption ? (
          <strong className="payment-loyalty-credit" data-testid="payment-loyalty-credit">
            {t("payment.loyalty.credit", { amount: amountText(redemption.creditUsd, "USD") })}
          </strong>
        ) : null}
      </div>
      {!reachable ? <p className="payment-note">{t("payment.loyalty.offline")}</p> : null}
    </section>
  );
}
