// The register's cart as the sale screen reads and changes it: the query of
// `pos.cart.get`, and every change through the one till-cart queue. An
// addition carries the product's name and quantity for the pending line
// ("Adding…"); those two never reach the server.
import { useMutationState, useQuery } from "@tanstack/react-query";
import { toast } from "../notify/toast-store";
import { toServerCallError } from "../server/call-error";
import { usePage } from "../session/page-objects";
import { cartKey, useCartMutation } from "../till-cart/cart-queue";
import { i18n } from "../i18n";

export interface AddItemInput {
  registerId: string;
  variantId: string;
  quantity?: number;
  packConfigId?: string | null;
  modifierOptionIds?: string[];
  lotNumber?: string | null;
  /** Shown on the pending line only. */
  shownName?: string;
}

export interface PendingAddition {
  name: string | null;
  quantity: number;
}

const ADD_ITEM = "pos.cart.addItem";
const ADD_BUNDLE = "pos.cart.addBundle";

export function useCart(registerId: string | null) {
  const { server } = usePage();
  return useQuery({
    queryKey: cartKey(registerId ?? ""),
    queryFn: () => server.pos.cart.get.query({ registerId: registerId! }),
    enabled: registerId !== null,
  });
}

/** The additions still on their way, in the order they were made. */
export function usePendingAdditions(): PendingAddition[] {
  return useMutationState({
    filters: {
      status: "pending",
      predicate: (m) => [ADD_ITEM, ADD_BUNDLE, "pos.cart.addSplit"].includes(String(m.options.mutationKey?.[0])),
    },
    select: (m) => {
      const input = m.state.variables as { shownName?: string; quantity?: number } | undefined;
      return { name: input?.shownName ?? null, quantity: input?.quantity ?? 1 };
    },
  });
}

/** Whether any change of the cart other than a payment is still on its way. */
export function useCartBusy(): boolean {
  const pending = useMutationState({
    filters: { status: "pending", predicate: (m) => String(m.options.mutationKey?.[0]).startsWith("pos.cart.") },
    select: (m) => m.mutationId,
  });
  return pending.length > 0;
}

/** The server's words for a failed change, for a toast or a line under a field. */
export function failureText(error: unknown): string {
  return toServerCallError(error).message || i18n.t("sale.failed", { ns: "pos" });
}

const showFailure = (title: string) => (error: unknown) => toast.error(title, failureText(error));

export function useCartActions() {
  const { server } = usePage();
  const owns = { meta: { ownsErrors: true } };
  const answers = { ...owns, answersCart: true };
  const addItem = useCartMutation(
    ADD_ITEM,
    ({ shownName: _shown, ...input }: AddItemInput) => server.pos.cart.addItem.mutate(input),
    answers,
  );
  const addBundle = useCartMutation(
    ADD_BUNDLE,
    ({
      shownName: _shown,
      ...input
    }: {
      registerId: string;
      bundleId: string;
      shownName?: string;
      selections?: { slotId: string; variantId: string; quantity: number }[];
    }) => server.pos.cart.addBundle.mutate(input),
    answers,
  );
  const updateItem = useCartMutation(
    "pos.cart.updateItem",
    (input: { registerId: string; variantId: string; itemId: string; quantity: number }) => server.pos.cart.updateItem.mutate(input),
    { ...owns, onError: showFailure(i18n.t("sale.cart.changeFailed", { ns: "pos" })) },
  );
  const removeItem = useCartMutation(
    "pos.cart.removeItem",
    (input: { registerId: string; variantId: string; itemId: string }) => server.pos.cart.removeItem.mutate(input),
    { ...owns, onError: showFailure(i18n.t("sale.cart.changeFailed", { ns: "pos" })) },
  );
  const removeItems = useCartMutation(
    "pos.cart.removeItems",
    (input: { registerId: string; itemIds: string[] }) => server.pos.cart.removeItems.mutate(input),
    { ...owns, onError: showFailure(i18n.t("sale.cart.changeFailed", { ns: "pos" })) },
  );
  const changePack = useCartMutation(
    "pos.cart.changePack",
    (input: { registerId: string; itemId: string; packConfigId: string | null }) => server.pos.cart.changePack.mutate(input),
    { ...owns, onError: showFailure(i18n.t("sale.cart.packFailed", { ns: "pos" })) },
  );
  const setItemNote = useCartMutation(
    "pos.cart.setItemNote",
    (input: { registerId: string; itemId: string; note: string | null }) => server.pos.cart.setItemNote.mutate(input),
    owns,
  );
  const updateItemModifiers = useCartMutation(
    "pos.cart.updateItemModifiers",
    (input: { registerId: string; itemId: string; modifierOptionIds: string[] }) => server.pos.cart.updateItemModifiers.mutate(input),
    answers,
  );
  const setLabel = useCartMutation(
    "pos.cart.setIdentity",
    (input: { registerId: string; label: string | null }) => server.pos.cart.setIdentity.mutate(input),
    { ...owns, onError: showFailure(i18n.t("sale.cart.changeFailed", { ns: "pos" })) },
  );
  const addSplit = useCartMutation(
    "pos.cart.addSplit",
    (input: { registerId: string; parts: { variantId: string; fraction: number }[] }) => server.pos.cart.addSplit.mutate(input),
    answers,
  );
  return { addItem, addBundle, addSplit, updateItem, removeItem, removeItems, changePack, setItemNote, updateItemModifiers, setLabel };
}

export type CartActions = ReturnType<typeof useCartActions>;
