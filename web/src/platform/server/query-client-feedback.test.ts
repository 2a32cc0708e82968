// A failed change whose feedback module cannot be loaded (its file replaced
// by an update) still tells the person what failed.
import { describe, expect, it, vi } from "vitest";
import { TRPCClientError } from "@trpc/client";
import { createQueryClient } from "./query-client";
import { resetToastsForTests, useToasts } from "../notify/toast-store";
import { sessionRenewal } from "./session-hooks";

vi.mock("./mutation-errors", () => {
  throw new Error("Failed to fetch dynamically imported module");
});

const refused = new TRPCClientError("The shift is already closed.", { result: { error: { data: { code: "CONFLICT" } } } as never });

describe("a failed change without its feedback module", () => {
  it.each([
    [{}, ["The shift is already closed."]],
    [{ ownsErrors: true }, []],
  ])("shows the failure's own words unless the screen answers it (meta %j)", async (meta, shown) => {
    resetToastsForTests();
    const client = createQueryClient(sessionRenewal({ renew: async () => true, signOut: () => {} }));
    await client
      .getMutationCache()
      .build(client, { mutationKey: ["pos.shifts.close"], mutationFn: async () => Promise.reject(refused), meta })
      .execute(undefined)
      .catch(() => {});
    await vi.waitFor(() => expect(useToasts.getState().toasts.map((toast) => toast.title)).toEqual(shown));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(useToasts.getState().toasts.map((toast) => toast.title)).toEqual(shown);
  });
});
