import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { ServerCallError } from "../../domain/lib/call-error";
import { type ApprovalGuardOptions, isApprovalDismissed, useApprovalGuard, type SupervisorOverride } from "./approval-guard";

type Input = { itemId: string; override?: SupervisorOverride };

function refusal(domainCode: string, message = "Over your limit of 10%.") {
  return new ServerCallError(message, { data: { code: "FORBIDDEN", domainCode } });
}

/** A screen with one guarded call; `outcome` records how each run ended. */
function mount(call: (input: Input) => Promise<string>, headline?: string, options: ApprovalGuardOptions = {}) {
  const outcome: { value?: string; error?: unknown } = {};
  function Screen() {
    const guard = useApprovalGuard(call, headline ? { ...options, headline } : options);
    return (
      <>
        <button
          type="button"
          onClick={() =>
            void guard.run({ itemId: "it_1" }).then(
              (value) => (outcome.value = value),
              (error: unknown) => (outcome.error = error),
            )
          }
        >
          Discount
        </button>
        {guard.dialog}
      </>
    );
  }
  render(<Screen />);
  return outcome;
}

async function press(name: string) {
  await act(async () => {
    fireEvent.click(screen.getByRole("button", { name, hidden: true }));
  });
}

function type(placeholder: string, value: string) {
  fireEvent.change(screen.getByPlaceholderText(placeholder), { target: { value } });
}

const approve = () => screen.getByRole("button", { name: "Approve Override", hidden: true }) as HTMLButtonElement;

describe("the supervisor-approval guard", () => {
  it.each([
    ["DISCOUNT_OVER_LIMIT", "This operation exceeds your authorization limit."],
    ["DISCOUNT_NEEDS_APPROVAL", "A discount needs a supervisor's approval."],
    ["SHIFT_NOT_YOURS", "Closing someone else's shift needs a supervisor."],
    ["EMPLOYEE_OWN_SALE", "Selling to yourself at employee prices needs a supervisor."],
    ["UNSENT_SALES_ELSEWHERE", "Another device still holds sales from this shift that have not reached the server."],
    ["SUPERVISOR_APPROVAL_REQUIRED", "The kitchen already has this order."],
  ])("opens the supervisor dialog on a %s refusal, headed by its reason and the server's words", async (code, headline) => {
    const call = vi.fn(async () => {
      throw refusal(code);
    });
    const outcome = mount(call);
    await press("Discount");
    expect(screen.getByText("Supervisor Override Required")).toBeTruthy();
    expect(screen.getByText(headline)).toBeTruthy();
    expect(screen.getByText("Over your limit of 10%.")).toBeTruthy();
    expect(outcome).toEqual({});
  });

  it("sends the same call again with the trimmed PIN and reason and answers its result", async () => {
    const call = vi.fn(async (input: Input) => {
      if (!input.override) throw refusal("DISCOUNT_OVER_LIMIT");
      return "applied";
    });
    const outcome = mount(call);
    await press("Discount");
    type("Enter supervisor PIN", " 3917 ");
    type("Why is this needed?", "  damaged box ");
    await press("Approve Override");
    expect(call).toHaveBeenLastCalledWith({ itemId: "it_1", override: { supervisorPin: "3917", reason: "damaged box" } });
    expect(outcome.value).toBe("applied");
    expect(screen.queryByText("Supervisor Override Required")).toBeNull();
  });

  it("keeps the dialog open with the server's message when the PIN is wrong, and approves on the next try", async () => {
    const call = vi.fn(async (input: Input) => {
      if (!input.override) throw refusal("DISCOUNT_OVER_LIMIT");
      if (input.override.supervisorPin !== "3917")
        throw new ServerCallError("That PIN is not a supervisor's who may approve this.", { data: { code: "FORBIDDEN" } });
      return "applied";
    });
    const outcome = mount(call);
    await press("Discount");
    type("Enter supervisor PIN", "1111");
    type("Why is this needed?", "price match");
    await press("Approve Override");
    expect(screen.getByRole("alert", { hidden: true }).textContent).toBe("That PIN is not a supervisor's who may approve this.");
    expect(approve().disabled).toBe(false);
    expect(outcome).toEqual({});
    type("Enter supervisor PIN", "3917");
    await press("Approve Override");
    expect(outcome.value).toBe("applied");
    expect(call).toHaveBeenCalledTimes(3);
  });

  it("leaves any other refusal to the caller without opening the dialog", async () => {
    const gone = new ServerCallError("That line is no longer in this order.", { data: { code: "NOT_FOUND" } });
    const outcome = mount(async () => {
      throw gone;
    });
    await press("Discount");
    expect(outcome.error).toBe(gone);
    expect(screen.queryByText("Supervisor Override Required")).toBeNull();
  });

  it("fails the waiting call as dismissed on Cancel, without sending it again", async () => {
    const call = vi.fn(async () => {
      throw refusal("SUPERVISOR_APPROVAL_REQUIRED", "Fired lines need a supervisor.");
    });
    const outcome = mount(call, "The kitchen already has this order.");
    await press("Discount");
    await press("Cancel");
    expect(isApprovalDismissed(outcome.error)).toBe(true);
    expect(call).toHaveBeenCalledTimes(1);
    expect(screen.queryByText("Supervisor Override Required")).toBeNull();
  });

  it("approves only with a PIN and a reason of three characters, and Enter moves from the PIN to a missing reason", async () => {
    const call = vi.fn(async (input: Input) => {
      if (!input.override) throw refusal("DISCOUNT_OVER_LIMIT");
      return "applied";
    });
    const outcome = mount(call);
    await press("Discount");
    expect(approve().disabled).toBe(true);
    type("Enter supervisor PIN", "3917");
    type("Why is this needed?", " ok ");
    expect(approve().disabled).toBe(true);
    expect(screen.getByText("Write why, in a few words (3 characters at least), then Approve.")).toBeTruthy();
    type("Why is this needed?", "");
    fireEvent.keyDown(screen.getByPlaceholderText("Enter supervisor PIN"), { key: "Enter" });
    expect(document.activeElement).toBe(screen.getByPlaceholderText("Why is this needed?"));
    expect(call).toHaveBeenCalledTimes(1);
    type("Why is this needed?", "regular customer");
    await act(async () => {
      fireEvent.keyDown(screen.getByPlaceholderText("Why is this needed?"), { key: "Enter" });
    });
    expect(outcome.value).toBe("applied");
  });

  it("puts the focus in the PIN a moment after opening, unless the reason already has it", async () => {
    vi.useFakeTimers();
    try {
      const refused = vi.fn(async () => {
        throw refusal("DISCOUNT_OVER_LIMIT");
      });
      for (const movedOn of [false, true]) {
        const view = mount(refused);
        await press("Discount");
        const pin = screen.getByPlaceholderText("Enter supervisor PIN");
        const reason = screen.getByPlaceholderText("Why is this needed?");
        (movedOn ? reason : document.body).focus();
        if (!movedOn) pin.blur();
        await act(async () => {
          await vi.advanceTimersByTimeAsync(100);
        });
        expect(document.activeElement).toBe(movedOn ? reason : pin);
        expect(view).toEqual({});
        cleanup();
      }
    } finally {
      vi.useRealTimers();
    }
  });

  it("opens for a refusal of the caller's own, with its description and the server's words as the limit", async () => {
    const call = vi.fn(async (input: Input) => {
      if (!input.override) throw refusal("CREDIT_LIMIT_EXCEEDED", "This sale takes what Hala owes to $31.00, over her limit of $25.00.");
      return "paid";
    });
    const credit = { ownRefusals: { CREDIT_LIMIT_EXCEEDED: "This customer is on credit hold or over their credit limit." } };
    const outcome = mount(call, undefined, credit);
    await press("Discount");
    expect(screen.getByText("This operation exceeds your authorization limit.")).toBeTruthy();
    expect(screen.getByText("This customer is on credit hold or over their credit limit.")).toBeTruthy();
    expect(screen.getByText("This sale takes what Hala owes to $31.00, over her limit of $25.00.")).toBeTruthy();
    type("Enter supervisor PIN", "582914");
    type("Why is this needed?", "pays on Friday");
    await press("Approve Override");
    expect(call).toHaveBeenLastCalledWith({ itemId: "it_1", override: { supervisorPin: "582914", reason: "pays on Friday" } });
    expect(outcome.value).toBe("paid");
  });

  it("leaves a caller's own code to any other caller", async () => {
    const held = refusal("CUSTOMER_ON_CREDIT_HOLD", "Fouad is on credit hold.");
    const outcome = mount(async () => {
      throw held;
    });
    await press("Discount");
    expect(outcome.error).toBe(held);
    expect(screen.queryByText("Supervisor Override Required")).toBeNull();
  });
});
