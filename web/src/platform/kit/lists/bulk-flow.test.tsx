// A bulk approval as a page builds it from the kit: the confirmation counts
// what the action takes, the refused rows stay selected and are listed with
// their reasons.
import { afterEach, describe, expect, it, vi } from "vitest";
import { useState } from "react";
import { act, fireEvent, screen, within } from "@testing-library/react";
import { renderWithQueries } from "../../../test/queries";
import { resetToastsForTests, useToasts } from "../../notify/toast-store";
import { ConfirmDialog } from "../forms/confirm-dialog";
import { useChange } from "../mutations/use-change";
import { bulkConfirmation, bulkOutcome } from "./bulk";
import { BulkRefusals, type RefusedRow } from "./bulk-refusals";
import { eligibleRows, type RowAction } from "./row-actions";
import { useListSelection } from "./selection";

interface Payout {
  id: string;
  name: string;
  status: "draft" | "approved";
}

const payouts: Payout[] = [
  { id: "p1", name: "Maya", status: "draft" },
  { id: "p2", name: "Karim", status: "draft" },
  { id: "p3", name: "Lina", status: "approved" },
  { id: "p4", name: "Omar", status: "draft" },
];

const approve: RowAction<Payout> = {
  id: "approve",
  label: "Approve",
  targets: "many",
  rules: [{ allowed: (payout) => payout.status === "draft", refusal: "Only a draft payout can be approved." }],
};

const REASONS: Record<string, string> = {
  maker_checker: "You raised this payout, so somebody else has to approve it. It is still in draft.",
  not_draft: "Already approved or paid by somebody else. Nothing was changed.",
};

function Payouts({ server }: { server: (ids: string[]) => Promise<{ approvedIds: string[]; refused: { id: string; reason: string }[] }> }) {
  const selection = useListSelection<string>({ status: "all" });
  const [asking, setAsking] = useState(false);
  const [refused, setRefused] = useState<RefusedRow[]>([]);
  const selected = payouts.filter((payout) => selection.has(payout.id));
  const ask = bulkConfirmation(approve, selected);
  const change = useChange({
    call: (input: { ids: string[] }) => server(input.ids),
    title: "Approve Payouts",
    success: (answer) => `${answer.approvedIds.length} payouts approved`,
    onSuccess: (answer, input) => {
      const out = bulkOutcome(input.ids, answer.approvedIds, answer.refused);
      selection.setAll(out.refused.map((row) => row.id));
      setRefused(
        out.refused.map((row) => ({
          id: row.id,
          name: payouts.find((payout) => payout.id === row.id)!.name,
          reason: REASONS[row.reason ?? ""] ?? "This payout is no longer available.",
        })),
      );
    },
  });
  return (
    <>
      {payouts.map((payout) => (
        <label key={payout.id}>
          <input type="checkbox" checked={selection.has(payout.id)} onChange={() => selection.toggle(payout.id)} />
          {payout.name}
        </label>
      ))}
      <button type="button" onClick={() => setAsking(true)}>
        Approve selected
      </button>
      {asking ? (
        <ConfirmDialog
          title={ask.every ? `Approve ${ask.n} payouts?` : `Approve ${ask.n} of the ${ask.total} selected payouts?`}
          confirmLabel="Approve"
          busy={change.pending}
          onCancel={() => setAsking(false)}
          onConfirm={() => {
            setAsking(false);
            change.run({ ids: eligibleRows(approve, selected).map((payout) => payout.id) });
          }}
        />
      ) : null}
      <BulkRefusals
        title="Some payouts were not approved"
        summary={`${refused.length} payouts were left unchanged and are still selected.`}
        rows={refused}
        onDismiss={() => setRefused([])}
      />
      <output>{selection.ids.join(",")}</output>
    </>
  );
}

afterEach(() => resetToastsForTests());

describe("a bulk action built from the kit", () => {
  it("asks about the rows it takes, then keeps the refused ones selected and names why", async () => {
    const server = vi.fn(async () => ({ approvedIds: ["p1"], refused: [{ id: "p2", reason: "maker_checker" }] }));
    await renderWithQueries(<Payouts server={server} />);
    for (const name of ["Maya", "Karim", "Lina", "Omar"]) fireEvent.click(screen.getByRole("checkbox", { name }));
    fireEvent.click(screen.getByRole("button", { name: "Approve selected" }));
    const dialog = screen.getByRole("dialog", { hidden: true });
    expect(within(dialog).getByRole("heading", { hidden: true }).textContent).toBe("Approve 3 of the 4 selected payouts?");
    await act(async () => {
      fireEvent.click(within(dialog).getByRole("button", { name: "Approve", hidden: true }));
    });
    expect(server).toHaveBeenCalledWith(["p1", "p2", "p4"]);
    expect(useToasts.getState().toasts.map((toast) => toast.title)).toEqual(["1 payouts approved"]);
    expect(screen.getByRole("status").textContent).toBe("p2,p4");
    const list = screen.getByRole("alert", { name: "Some payouts were not approved" });
    expect(within(list).getByText(/2 payouts were left unchanged/)).toBeTruthy();
    expect([...list.querySelectorAll("li")].map((item) => item.textContent)).toEqual([
      "Karim: You raised this payout, so somebody else has to approve it. It is still in draft.",
      "Omar: This payout is no longer available.",
    ]);
  });
});
