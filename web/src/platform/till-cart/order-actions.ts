// Setting the order on screen aside, holding it, switching to another open
// order and naming one: each a change in the till's cart queue, each
// followed by a reload of the register's open orders, its held copies and
// its tables together, so that every strip and list shows the server's state.
import { useQueryClient } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { toast } from "../notify/toast-store";
import { toServerCallError } from "../../domain/lib/call-error";
import { reportMutationError } from "../server/mutation-errors";
import { procedureKey } from "../server/query-client";
import { usePage } from "../session/page-objects";
import { useCartMutation } from "./cart-queue";
import { openOrdersKey } from "../server/queries";

export { openOrdersKey };

/** Reloads what shows the register's open orders. */
export function useReloadOpenOrders(): (registerId: string) => Promise<void> {
  const queryClient = useQueryClient();
  return async (registerId) => {
    await Promise.all(
      [openOrdersKey(registerId), procedureKey("pos.cart.listHeld", { registerId }), procedureKey("restaurant.tables.tableList")].map(
        (queryKey) => queryClient.invalidateQueries({ queryKey }),
      ),
    );
  };
}

/**
 * A failure as the cashier reads it: a call that never left the till gets
 * the one notice that the server is needed; any other shows its message.
 */
export function useShowOrderFailure(): (error: unknown, fallback: string) => void {
  return (error, fallback) => {
    const failure = toServerCallError(error);
    if (failure.neverSent) reportMutationError(error);
    else toast.error(failure.message.trim() || fallback);
  };
}

const owned = { meta: { ownsErrors: true } };

export function useOrderActions() {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const reload = useReloadOpenOrders();
  const showFailure = useShowOrderFailure();
  const settled = (_data: unknown, _error: unknown, input: { registerId: string }) => reload(input.registerId);

  const setAside = useCartMutation("pos.cart.setAside", (input: { registerId: string }) => server.pos.cart.setAside.mutate(input), {
    ...owned,
    onSuccess: (answer) => {
      if (answer.setAside) toast.success(t("openOrders.held"));
    },
    onError: (error) => showFailure(error, t("openOrders.setAsideFailed")),
    onSettled: settled,
  });
  const hold = useCartMutation("pos.cart.hold", (input: { registerId: string }) => server.pos.cart.hold.mutate(input), {
    ...owned,
    onSuccess: () => toast.success(t("openOrders.held")),
    onError: (error) => showFailure(error, t("openOrders.holdFailed")),
    onSettled: settled,
  });
  const switchTo = useCartMutation(
    "pos.cart.switchTo",
    (input: { registerId: string; cartId: string }) => server.pos.cart.switchTo.mutate(input),
    {
      ...owned,
      answersCart: true,
      onError: (error) => showFailure(error, t("openOrders.switchFailed")),
      onSettled: settled,
    },
  );
  const name = useCartMutation(
    "pos.cart.setIdentity",
    (input: { registerId: string; label: string | null }) => server.pos.cart.setIdentity.mutate(input),
    {
      ...owned,
      answersCart: true,
      onError: (error) => showFailure(error, t("openOrders.nameFailed")),
      onSettled: settled,
    },
  );
  const busy = setAside.isPending || hold.isPending || switchTo.isPending;
  return { setAside, hold, switchTo, name, busy };
}
