import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { create } from "zustand";
import { ServerCallError } from "../../domain/lib/call-error";
import { pageObjects, PageObjectsProvider, type PageObjects } from "../session/page-objects";
import { VoidDialog } from "./void-dialog";

const sale = { id: "txn_1", transactionNumber: "TX-000001", totalUsd: "12.50" };

function mount(permissions: string[], create_: () => Promise<unknown>) {
  const calls = { create: vi.fn(create_), withOverride: vi.fn(async () => ({ success: true, voidTransactionId: "void_1" })) };
  const server = { pos: { void: { create: { mutate: calls.create }, createWithOverride: { mutate: calls.withOverride } } } };
  const session = create(() => ({ user: { id: "usr_1", permissions } }));
  const objects = { ...pageObjects, server, session } as unknown as PageObjects;
  const voided = vi.fn();
  render(
    <QueryClientProvider client={new QueryClient()}>
      <PageObjectsProvider objects={objects}>
        <VoidDialog sale={sale} onVoided={voided} onClose={() => undefined} />
      </PageObjectsProvider>
    </QueryClientProvider>,
  );
  return { calls, voided };
}

const reason = (value: string) => fireEvent.change(screen.getByPlaceholderText("Why is this sale being voided?"), { target: { value } });
const confirm = () => screen.getAllByRole("button", { name: "Void Transaction", hidden: true }).at(-1) as HTMLButtonElement;
const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

afterEach(cleanup);

describe("the void dialog", () => {
  it("offers the void once the trimmed reason has three characters, and a double press voids once", async () => {
    const { calls, voided } = mount(["pos.sale.create", "pos.sale.void"], async () => ({ success: true, voidTransactionId: "void_1" }));
    reason("  ab  ");
    expect(confirm().disabled).toBe(true);
    reason(" wrong table ");
    expect(confirm().disabled).toBe(false);
    await act(async () => {
      fireEvent.click(confirm());
      fireEvent.click(confirm());
    });
    await settle();
    expect(calls.create).toHaveBeenCalledTimes(1);
    expect(calls.create).toHaveBeenCalledWith({ originalTransactionId: "txn_1", reason: "wrong table" });
    expect(voided).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["without the void permission, straight away", ["pos.sale.create"], "Voiding a sale needs a supervisor's approval.", 0],
    ["past the person's limit", ["pos.sale.create", "pos.sale.void"], "Void amount exceeds your limit. Supervisor override required.", 1],
  ])("asks a supervisor %s, and voids with the override", async (_when, permissions, says, firstTries) => {
    const { calls, voided } = mount(permissions, async () => {
      throw new ServerCallError("Void amount exceeds your limit.", { data: { code: "FORBIDDEN", domainCode: "VOID_OVER_LIMIT" } });
    });
    reason("customer left");
    await act(async () => {
      fireEvent.keyDown(screen.getByPlaceholderText("Why is this sale being voided?"), { key: "Enter" });
    });
    await settle();
    expect(calls.create).toHaveBeenCalledTimes(firstTries);
    expect(screen.getByText(says)).toBeTruthy();
    expect(screen.getByText("Void Transaction: TX-000001 ($12.50)")).toBeTruthy();
    fireEvent.change(screen.getByLabelText(/PIN/i, { selector: "input" }), { target: { value: "582914" } });
    fireEvent.change(screen.getAllByRole("textbox", { hidden: true }).at(-1)!, { target: { value: "checked" } });
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Approve Override", hidden: true }));
    });
    await settle();
    expect(calls.withOverride).toHaveBeenCalledWith({
      originalTransactionId: "txn_1",
      reason: "customer left",
      supervisorPin: "582914",
      overrideReason: "checked",
    });
    expect(voided).toHaveBeenCalledTimes(1);
  });

  it("keeps a refusal in the dialog with the server's words", async () => {
    const { voided } = mount(["pos.sale.create", "pos.sale.void"], async () => {
      throw new ServerCallError("Only a completed sale can be voided", { data: { code: "CONFLICT", domainCode: "VOID_NOT_ALLOWED" } });
    });
    reason("mistake");
    await act(async () => {
      fireEvent.click(confirm());
    });
    await settle();
    expect(screen.getByRole("alert", { hidden: true }).textContent).toBe("Failed to void transaction. Only a completed sale can be voided");
    expect(confirm().disabled).toBe(false);
    expect(voided).not.toHaveBeenCalled();
  });
});
