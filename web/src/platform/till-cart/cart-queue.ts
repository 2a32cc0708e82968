// The one queue of the till's cart. Every change to the cart, and the
// payment that ends it, is a mutation in the scope "till-cart": the query
// cache runs mutations of one scope one after another, so they reach the
// server one at a time and in the order the cashier made them, whichever
// screen or dialog started them.
import { useMutation, useQueryClient, type UseMutationOptions } from "@tanstack/react-query";
import type { QueuedProcedure } from "../server/procedure-routes";
import { procedureKey, type MutationMeta } from "../server/query-client";
import { cartKey } from "../server/queries";

export const TILL_CART_SCOPE = { id: "till-cart" } as const;

export { cartKey };

export interface CartMutationOptions<Input, Output> extends Omit<
  UseMutationOptions<Output, Error, Input>,
  "scope" | "mutationFn" | "mutationKey"
> {
  meta?: MutationMeta & Record<string, unknown>;
  /** The change answers the register's whole cart, which then stands for the re-read after it. */
  answersCart?: boolean;
}

/**
 * A cart change in the till's queue, keyed by its procedure. After it
 * settles the register's cart is read again (a failed change may still have
 * reached the server), unless it answered the whole cart: that answer is
 * stored as it is and the change is done, so a dialog waiting on it closes
 * as its line shows rather than one more round trip later.
 */
export function useCartMutation<Input extends { registerId: string }, Output>(
  procedure: QueuedProcedure,
  run: (input: Input) => Promise<Output>,
  options: CartMutationOptions<Input, Output> = {},
) {
  const queryClient = useQueryClient();
  const { onSettled, answersCart = false, ...rest } = options;
  return useMutation<Output, Error, Input>({
    ...rest,
    mutationKey: procedureKey(procedure),
    scope: TILL_CART_SCOPE,
    mutationFn: run,
    onSettled: async (data, error, input, onMutateResult, context) => {
      const key = cartKey(input.registerId);
      if (answersCart && !error) {
        // A read still on its way began before this change and would bring the cart back without it.
        await queryClient.cancelQueries({ queryKey: key });
        queryClient.setQueryData(key, data);
      } else {
        await queryClient.invalidateQueries({ queryKey: key });
      }
      await onSettled?.(data, error, input, onMutateResult, context);
    },
  });
}
