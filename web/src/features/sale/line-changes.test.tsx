import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import { resetToastsForTests, useToasts } from "../../platform/notify/toast-store";
import { ServerCallError } from "../../domain/lib/call-error";
import type { ServerClient } from "../../platform/server/client";
import { pageObjects, PageObjectsProvider } from "../../platform/session/page-objects";
import { useCartActions, useLineChanges } from "./use-cart";

const kitchenHasIt = () =>
  new ServerCallError("The kitchen started on this line.", { data: { code: "FORBIDDEN", domainCode: "SUPERVISOR_APPROVAL_REQUIRED" } });
const gone = () => new ServerCallError("This line is no longer in the order.", { data: { code: "NOT_FOUND" } });
const wrongPin = () => new ServerCallError("That PIN is not a supervisor's.", { data: { code: "FORBIDDEN" } });

/** A cart whose removals answer, call by call, what `answers` holds (the last one for every call after). */
function mount(answers: (() => Error | null)[]) {
  const sent: unknown[] = [];
  const removeItem = async (input: { override?: unknown }) => {
    sent.push(input.override ?? null);
    const failure = answers[Math.min(sent.length, answers.length) - 1]!();
    if (failure) throw failure;
    return { cartId: "cart_1", items: [], kitchenCancellation: null };
  };
  const server = { pos: { cart: { removeItem: { mutate: removeItem }, get: { query: async () => ({ cartId: "cart_1", items: [] }) } } } };
  function Lines() {
    const changes = useLineChanges(useCartActions());
    return (
      <>
        <button type="button" onClick={() => changes.remove({ registerId: "reg_1", variantId: "var_1", itemId: "it_1" })}>
          Remove
        </button>
        {changes.dialog}
      </>
    );
  }
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false }, mutations: { retry: false } } });
  render(
    <QueryClientProvider client={queryClient}>
      <PageObjectsProvider objects={{ ...pageObjects, server: server as unknown as ServerClient }}>
        <Lines />
      </PageObjectsProvider>
    </QueryClientProvider>,
  );
  return sent;
}

const toasts = () => useToasts.getState().toasts.map(({ title, description }) => ({ title, description }));

async function approve(pin: string) {
  const dialog = (await screen.findByText("Supervisor Override Required")).closest("dialog")!;
  fireEvent.change(within(dialog).getByPlaceholderText("Enter supervisor PIN"), { target: { value: pin } });
  fireEvent.change(within(dialog).getByPlaceholderText("Why is this needed?"), { target: { value: "customer changed mind" } });
  await act(async () => {
    fireEvent.click(within(dialog).getByRole("button", { name: "Approve Override", hidden: true }));
  });
  return dialog;
}

describe("removing a line", () => {
  beforeEach(() => resetToastsForTests());

  it("tells a plain refusal in a toast and opens no supervisor dialog", async () => {
    const sent = mount([gone]);
    fireEvent.click(screen.getByRole("button", { name: "Remove" }));
    await waitFor(() =>
      expect(toasts()).toEqual([{ title: "Could not change the order", description: "This line is no longer in the order." }]),
    );
    expect(screen.queryByText("Supervisor Override Required")).toBeNull();
    expect(sent).toEqual([null]);
  });

  it("asks a supervisor instead of a toast, keeps a wrong PIN in the dialog and sends the approval", async () => {
    const sent = mount([kitchenHasIt, wrongPin, () => null]);
    fireEvent.click(screen.getByRole("button", { name: "Remove" }));
    const dialog = await approve("1111");
    await waitFor(() => expect(dialog.textContent).toContain("That PIN is not a supervisor's."));
    await approve("4821");
    await waitFor(() => expect(screen.queryByText("Supervisor Override Required")).toBeNull());
    expect(sent).toEqual([
      null,
      { supervisorPin: "1111", reason: "customer changed mind" },
      { supervisorPin: "4821", reason: "customer changed mind" },
    ]);
    expect(toasts()).toEqual([]);
  });
});
