// The changes the sale screen makes to the register's cart, every one
// through the one till-cart queue (the cart itself is read with
// platform/till-cart's register-cart). An addition carries the product's
// name and quantity for the pending line ("Adding…"); those two never reach
// the server.
import { useMutationState } from "@tanstack/react-query";
import { useMemo } from "react";
import { approvalCodeOf, useApprovalGuard, type SupervisorOverride } from "../../platform/approval/approval-guard";
import { toast } from "../../platform/notify/toast-store";
import { toServerCallError } from "../../domain/lib/call-error";
import { usePage } from "../../platform/session/page-objects";
import { useCartMutation } from "../../platform/till-cart/cart-queue";
import { i18n } from "../../platform/i18n";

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

/** The server's words for a failed change, for a toast or a line under a field. */
export function failureText(error: unknown): string {
  return toServerCallError(error).message || i18n.t("sale.failed", { ns: "pos" });
}

const showFailure = (title: string) => (error: unknown) => toast.error(title, failureText(error));

/**
 * A line change's failure as a toast, except where the approval guard
 * speaks instead: a refusal a supervisor may approve opens its dialog, and
 * what the repeated call with the supervisor's PIN answers shows in it.
 */
const showLineFailure = (title: string) => (error: unknown, input: { override?: SupervisorOverride }) => {
  if (approvalCodeOf(error) === null && !input.override) toast.error(title, failureText(error));
};

type Overridable<Input> = Input & { override?: SupervisorOverride };
type UpdateItemInput = { registerId: string; variantId: string; itemId: string; quantity: number };
type RemoveItemInput = { registerId: string; variantId: string; itemId: string };
type RemoveItemsInput = { registerId: string; itemIds: string[] };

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
  const lineFailed = showLineFailure(i18n.t("sale.cart.changeFailed", { ns: "pos" }));
  const updateItem = useCartMutation(
    "pos.cart.updateItem",
    (input: Overridable<UpdateItemInput>) => server.pos.cart.updateItem.mutate(input),
    { ...owns, onError: lineFailed },
  );
  const removeItem = useCartMutation(
    "pos.cart.removeItem",
    (input: Overridable<RemoveItemInput>) => server.pos.cart.removeItem.mutate(input),
    { ...owns, onError: lineFailed },
  );
  const removeItems = useCartMutation(
    "pos.cart.removeItems",
    (input: Overridable<RemoveItemsInput>) => server.pos.cart.removeItems.mutate(input),
    { ...owns, onError: lineFailed },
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

type LineChange =
  { kind: "update"; input: UpdateItemInput } | { kind: "remove"; input: RemoveItemInput } | { kind: "removeMany"; input: RemoveItemsInput };

/**
 * Quantity changes and removals of lines, through the approval guard. A
 * failure other than a supervisor's refusal was already told by its
 * mutation, and a dismissed approval changed nothing: neither is told again.
 */
export function useLineChanges({ updateItem, removeItem, removeItems }: CartActions) {
  const guard = useApprovalGuard((change: LineChange & { override?: SupervisorOverride }) => {
    const extra = change.override ? { override: change.override } : {};
    if (change.kind === "update") return updateItem.mutateAsync({ ...change.input, ...extra });
    if (change.kind === "remove") return removeItem.mutateAsync({ ...change.input, ...extra });
    return removeItems.mutateAsync({ ...change.input, ...extra });
  });
  const { run, dialog } = guard;
  const changes = useMemo(() => {
    const send = (change: LineChange) => void run(change).catch(() => undefined);
    return {
      update: (input: UpdateItemInput) => send({ kind: "update", input }),
      remove: (input: RemoveItemInput) => send({ kind: "remove", input }),
      removeMany: (input: RemoveItemsInput) => send({ kind: "removeMany", input }),
    };
  }, [run]);
  return { ...changes, dialog };
}
