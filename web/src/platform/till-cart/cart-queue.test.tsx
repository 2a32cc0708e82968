import { QueryClient, QueryClientProvider, useQuery } from "@tanstack/react-query";
import { act, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { describe, expect, it } from "vitest";
import { cartKey, useCartMutation } from "./cart-queue";

describe("the till-cart queue", () => {
  it("sends the cart's changes one at a time in the order they were made, from whichever hook", async () => {
    const queryClient = new QueryClient({ defaultOptions: { mutations: { retry: false } } });
    const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={queryClient}>{children}</QueryClientProvider>;
    const order: string[] = [];
    let release!: () => void;
    const first = new Promise<void>((resolve) => (release = resolve));
    const add = renderHook(
      () =>
        useCartMutation("pos.cart.addItem", async (input: { registerId: string; name: string }) => {
          order.push(`start ${input.name}`);
          if (input.name === "tea") await first;
          order.push(`end ${input.name}`);
        }),
      { wrapper },
    );
    const hold = renderHook(() => useCartMutation("pos.cart.hold", async (_: { registerId: string }) => void order.push("hold")), {
      wrapper,
    });
    let done!: Promise<unknown>;
    await act(async () => {
      done = Promise.all([
        add.result.current.mutateAsync({ registerId: "r1", name: "tea" }),
        hold.result.current.mutateAsync({ registerId: "r1" }),
      ]);
      await Promise.resolve();
    });
    expect(order).toEqual(["start tea"]);
    await act(async () => {
      release();
      await done;
    });
    expect(order).toEqual(["start tea", "end tea", "hold"]);
  });

  it("stores a change's answer as the cart and is done, and reads the cart again only when the change failed", async () => {
    const queryClient = new QueryClient({ defaultOptions: { mutations: { retry: false } } });
    const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={queryClient}>{children}</QueryClientProvider>;
    const reads: string[] = [];
    const readCart = async () => (reads.push("read"), { items: ["from the read"] });
    const addTea = async (input: { registerId: string; fail: boolean }) => {
      if (input.fail) throw new Error("refused");
      return { items: ["tea"] };
    };
    // The screen keeps its own read of the cart, as the sale screen does.
    const screen = renderHook(
      () => {
        useQuery({ queryKey: cartKey("r1"), queryFn: readCart });
        return useCartMutation("pos.cart.addItem", addTea, { answersCart: true });
      },
      { wrapper },
    );
    await waitFor(() => expect(reads).toEqual(["read"]));
    await act(() => screen.result.current.mutateAsync({ registerId: "r1", fail: false }));
    expect(queryClient.getQueryData(cartKey("r1"))).toEqual({ items: ["tea"] });
    expect(reads).toEqual(["read"]);
    await act(() => screen.result.current.mutateAsync({ registerId: "r1", fail: true }).catch(() => undefined));
    expect(reads).toEqual(["read", "read"]);
  });
});
