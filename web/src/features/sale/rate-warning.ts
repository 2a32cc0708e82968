// A held order the server re-rated tells the cashier once, and the
// till's warm-up runs at once so that what it keeps follows the new rate.
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "../../platform/notify/toast-store";
import { tell } from "../../platform/bus/bus";

// Carts whose new rate the cashier has been told of, in this page's life.
const rateWarned = new Set<string>();

/**
 * A held order the server re-rated says so once: the rate it was quoted at and
 * today's. The warm-up and the snapshot run at once, so that what the till
 * keeps for selling offline follows the new rate too.
 */
export function useRateChangeWarning(cart: { cartId: string; exchangeRateWas?: number; exchangeRateUsdToLbp: number } | undefined) {
  const { t, i18n: language } = useTranslation("pos");
  const cartId = cart?.cartId;
  const was = cart?.exchangeRateWas;
  const now = cart?.exchangeRateUsdToLbp;
  useEffect(() => {
    if (!cartId || was == null || now === undefined || rateWarned.has(cartId)) return;
    rateWarned.add(cartId);
    const number = new Intl.NumberFormat(language.language);
    toast.warning(t("sale.rateUpdated", { was: number.format(was), now: number.format(now) }));
    tell("offline:warm-up");
  }, [cartId, was, now, t, language.language]);
}

/** Forgets which carts were told of; for tests. */
export function resetRateWarningsForTests(): void {
  rateWarned.clear();
}
