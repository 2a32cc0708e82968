// The banner of an exchange in progress: the credit a pending return leaves
// for this sale, and, for those who may take returns, a way to drop it.
import { useTranslation } from "react-i18next";
import { hasPermission } from "../../domain/account/permissions";
import { usePage } from "../../platform/session/page-objects";
import { dropExchangeCredit, useTillSession } from "../../platform/session/till-session";
import { amountText, type PricingContext } from "../../domain/till-core";
import { usdToLira } from "../../../../contract/rules/currency";

export function ExchangeBanner({ pricing }: { pricing: PricingContext }) {
  const { t } = useTranslation("pos");
  const { session } = usePage();
  const user = session((state) => state.user);
  const credit = useTillSession((state) => state.exchangeCredit);
  if (!credit) return null;
  const amount =
    pricing.currency === "LBP"
      ? amountText(credit.amountLbp ?? usdToLira(credit.amount, pricing.rate), "LBP")
      : amountText(credit.amount, "USD");
  return (
    <div className="sale-exchange" role="status">
      <span>{t("sale.exchange.inProgress", { amount, returnNumber: credit.returnNumber })}</span>
      {hasPermission(user, "pos.return.create") ? (
        <button type="button" className="cart-action" onClick={dropExchangeCredit}>
          {t("sale.exchange.cancel")}
        </button>
      ) : null}
    </div>
  );
}
