import { describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { ReasonDialog } from "./reason-dialog";

function dialog(onConfirm = vi.fn(), busy = false) {
  render(
    <ReasonDialog
      title="Reverse receipt RC-0012 from Maya Haddad?"
      body="This posts a reversing journal entry."
      reasonLabel="Reason for reversal"
      confirmLabel="Reverse"
      busy={busy}
      onConfirm={onConfirm}
      onCancel={() => {}}
    />,
  );
  return onConfirm;
}

const reason = () => screen.getByRole("textbox", { name: "Reason for reversal", hidden: true });
const confirm = () => fireEvent.click(screen.getByRole("button", { name: "Reverse", hidden: true }));

describe("a confirmation with a required reason", () => {
  it("does nothing without a reason and says so, then sends the reason trimmed", () => {
    const onConfirm = dialog();
    fireEvent.change(reason(), { target: { value: "   " } });
    confirm();
    expect(onConfirm).not.toHaveBeenCalled();
    expect(screen.getByRole("alert", { hidden: true }).textContent).toBe("A reason is required.");
    expect(reason().getAttribute("aria-invalid")).toBe("true");
    fireEvent.change(reason(), { target: { value: "  Wrong customer " } });
    confirm();
    expect(onConfirm).toHaveBeenCalledExactlyOnceWith("Wrong customer");
  });

  it("sends nothing twice while the change is on its way", () => {
    const onConfirm = dialog(vi.fn(), true);
    fireEvent.change(reason(), { target: { value: "Duplicate" } });
    confirm();
    expect(onConfirm).not.toHaveBeenCalled();
  });
});
