import { beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import type { FloatCheck, Shift } from "../../../contract/server";
import { useToasts, resetToastsForTests } from "../notify/toast-store";
import { ServerCallError } from "../server/call-error";
import { pageObjects, PageObjectsProvider, type PageObjects } from "../session/page-objects";
import { useSessionStore } from "../session/session-store";
import { tillSession } from "../session/till-session";
import { renderAt } from "../sign-in/test-routing";
import { ShiftGate } from "./shift-gate";

// The stand-in's front register: books of $100.00 and 4,475,000 LBP, a safe beside it.
const FRONT_BOX = {
  boxName: "Front Till drawer",
  boxNameAr: "درج الصندوق الأمامي",
  vaultName: "Main safe",
  vaultNameAr: "الخزنة الرئيسية",
};

function standIn() {
  let open: Shift | null = null;
  const checks: Partial<Record<"USD" | "LBP", FloatCheck | Error | null>> = {};
  const server = {
    pos: {
      shifts: {
        getCurrent: { query: vi.fn(async () => open) },
        open: {
          mutate: vi.fn(async (input: { openingCash: number }) => {
            open = {
              id: "shf_1",
              registerId: "reg_front",
              openedBy: "usr_cashier",
              cashierId: "usr_cashier",
              openedByName: "Lina Saad",
              openedAt: new Date(),
              openingCash: input.openingCash.toFixed(2),
            };
            return { id: "shf_1" };
          }),
        },
        floatCheck: {
          query: vi.fn(async ({ currency }: { currency: "USD" | "LBP" }) => {
            const answer = checks[currency] ?? null;
            if (answer instanceof Error) throw answer;
            return answer;
          }),
        },
        recordFloat: { mutate: vi.fn(async () => ({ amount: "20.00", amountUsd: "20.00", transferNumber: "CT-00001" })) },
      },
    },
  };
  return {
    server,
    checks,
    openElsewhere: () => {
      open = {
        id: "shf_other",
        registerId: "reg_front",
        openedBy: "usr_manager",
        cashierId: "usr_manager",
        openedByName: "Karim",
        openedAt: new Date(),
        openingCash: "50.00",
      };
    },
  };
}

function signIn(role = "cashier", permissions: string[] = []) {
  useSessionStore.setState({
    user: { id: "usr_cashier", email: "", name: "Lina Saad", role, roleName: role, permissions, vertical: null },
  });
}

async function openTill(stand: ReturnType<typeof standIn>, path = "/sale") {
  const objects: PageObjects = { ...pageObjects, server: stand.server as unknown as PageObjects["server"] };
  const queries = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const gated = () => (
    <QueryClientProvider client={queries}>
      <PageObjectsProvider objects={objects}>
        <ShiftGate>
          <p>the sale screen</p>
        </ShiftGate>
      </PageObjectsProvider>
    </QueryClientProvider>
  );
  await renderAt(path, { "/sale": gated, "/reports": gated });
}

const dollars = () => screen.getByLabelText("Opening Cash (USD)");
const lira = () => screen.getByLabelText("Opening Cash (LBP)");
const openShift = () => fireEvent.click(screen.getByRole("button", { name: "Open Shift" }));

beforeEach(() => {
  tillSession.getState().reset();
  tillSession.getState().setRegister("reg_front");
  resetToastsForTests();
  signIn();
});

describe("the open-shift panel", () => {
  it("refuses a float it cannot read, in words, and sends nothing", async () => {
    const stand = standIn();
    await openTill(stand);
    await screen.findByRole("heading", { name: "Open Shift" });
    for (const [usd, lbp, message] of [
      ["1e9", "", "Type the amount in digits only, such as 150.00."],
      ["-0", "", "A float cannot be below zero."],
      ["abc", "", "Type the amount in digits only, such as 150.00."],
      ["12.345", "", "Dollars have at most two decimals."],
      ["100", "12.50", "Lira is counted in whole lira, without decimals."],
      ["100", "10000000000", "That is more than a drawer holds. Check the amount."],
    ] as const) {
      fireEvent.change(dollars(), { target: { value: usd } });
      fireEvent.change(lira(), { target: { value: lbp } });
      openShift();
      expect(screen.getByRole("alert").textContent).toBe(message);
    }
    expect(stand.server.pos.shifts.open.mutate).not.toHaveBeenCalled();
  });

  it("opens with the float, then checks dollars against the books and records the difference from the safe", async () => {
    const stand = standIn();
    stand.checks.USD = { ...FRONT_BOX, difference: "20.00", books: "100.00", float: "120.00" };
    await openTill(stand);
    fireEvent.change(await screen.findByLabelText("Opening Cash (USD)"), { target: { value: "120" } });
    fireEvent.change(lira(), { target: { value: "4,475,000" } });
    openShift();
    await screen.findByText("the sale screen");
    expect(stand.server.pos.shifts.open.mutate).toHaveBeenCalledWith({
      registerId: "reg_front",
      cashierId: "usr_cashier",
      openingCash: 120,
      openingCashLbp: 4475000,
    });
    expect(tillSession.getState().shiftId).toBe("shf_1");
    await screen.findByText("Does the drawer match the books?");
    expect(screen.getByText(/^The books say/).textContent).toBe(
      "The books say \u2068Front Till drawer\u2069 holds \u2068$100.00\u2069, and you counted \u2068$120.00\u2069.",
    );
    expect(screen.getByText(/^If the/).textContent).toBe(
      "If the \u2068$20.00\u2069 came from \u2068Main safe\u2069, record it as a float moved from \u2068Main safe\u2069 to \u2068Front Till drawer\u2069.",
    );
    fireEvent.click(screen.getByRole("button", { name: "Record it" }));
    await waitFor(() => expect(useToasts.getState().toasts[0]?.title).toBe("Recorded \u2068$20.00\u2069 as float (\u2068CT-00001\u2069)"));
    expect(stand.server.pos.shifts.recordFloat.mutate).toHaveBeenCalledWith({ shiftId: "shf_1", currency: "USD" });
    // Lira matches the books: its check ends without a dialog.
    await waitFor(() => expect(stand.server.pos.shifts.floatCheck.query).toHaveBeenCalledWith({ shiftId: "shf_1", currency: "LBP" }));
    expect(screen.queryByText("Does the drawer match the books?")).toBeNull();
  });

  it("skips a currency whose check fails, and without a safe only says whom to ask", async () => {
    const stand = standIn();
    stand.checks.USD = new ServerCallError("no answer", { transport: true });
    stand.checks.LBP = { ...FRONT_BOX, vaultName: null, vaultNameAr: null, difference: "-475000", books: "4475000", float: "4000000" };
    await openTill(stand);
    await screen.findByLabelText("Opening Cash (USD)");
    openShift();
    await screen.findByText(/^There is no safe at this branch/);
    expect(screen.getByText(/^The books say/).textContent).toContain("\u20684,475,000 LBP\u2069");
    expect(screen.queryByRole("button", { name: "Record it" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "OK" }));
    await waitFor(() => expect(screen.queryByText("Does the drawer match the books?")).toBeNull());
    expect(stand.server.pos.shifts.recordFloat.mutate).not.toHaveBeenCalled();
  });

  it("follows a shift someone opened meanwhile", async () => {
    const stand = standIn();
    stand.server.pos.shifts.open.mutate.mockImplementationOnce(async () => {
      stand.openElsewhere();
      throw new ServerCallError("Front Till already has a shift open: Karim's.", { data: { code: "CONFLICT" } });
    });
    await openTill(stand);
    await screen.findByLabelText("Opening Cash (USD)");
    await act(async () => openShift());
    await screen.findByText("the sale screen");
    expect(tillSession.getState().shiftOpener).toEqual({ shiftId: "shf_other", cashierId: "usr_manager" });
  });

  it.each([
    ["a driver", "driver", "/sale"],
    ["the reports screen", "cashier", "/reports"],
  ])("is not shown to %s", async (_, role, path) => {
    signIn(role);
    await openTill(standIn(), path);
    await screen.findByText("the sale screen");
  });

  it("offers reports and skipping by the person's rights", async () => {
    signIn("manager", ["pos.menu.reports", "admin.dashboard.view"]);
    await openTill(standIn());
    expect((await screen.findByRole("link", { name: "View reports" })).getAttribute("href")).toBe("/reports");
    expect(screen.getByRole("link", { name: "Skip for now" }).getAttribute("href")).toBe("/home");
  });
});
