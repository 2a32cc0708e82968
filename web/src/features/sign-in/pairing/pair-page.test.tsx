import { describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { renderAt } from "../../../test/test-routing";
import { PairScreen } from "./pair-page";
import type { PairingDeps } from "./pairing-flow";
import { pendingRedemptionStore } from "./pending-redemption";

function fakeDeps(overrides: Partial<PairingDeps> = {}): PairingDeps {
  return {
    redeem: vi.fn(async () => ({ terminalId: "t", terminalSecret: "s", businessId: "b", businessName: "Demo Market", registerId: null })),
    countForeignUnsent: vi.fn(async () => 0),
    countUnsentOnOtherRegisters: vi.fn(async () => 0),
    setAsideForeignUnsent: vi.fn(async () => 0),
    restoreSetAside: vi.fn(async () => 0),
    save: vi.fn(async () => undefined),
    giveBack: vi.fn(async () => undefined),
    pending: pendingRedemptionStore(window.sessionStorage),
    serverBaseUrl: "http://server.test",
    ...overrides,
  };
}

async function openScreen(
  deps: PairingDeps,
  options: { inShell?: boolean; lastUnpair?: { at: number; kind: string; reason: string | null } } = {},
) {
  const onPaired = vi.fn();
  await renderAt(
    "/pair",
    {
      "/pair": () => (
        <PairScreen deps={deps} lastUnpair={options.lastUnpair ?? null} inShell={options.inShell ?? false} onPaired={onPaired} />
      ),
    },
    ["/web-login"],
  );
  return onPaired;
}

async function pair(code: string) {
  const field = screen.getByPlaceholderText("XXXX-XXXX") as HTMLInputElement;
  fireEvent.change(field, { target: { value: code } });
  await act(async () => {
    fireEvent.click(screen.getByRole("button", { name: "Pair device" }));
  });
  return field;
}

describe("pairing screen", () => {
  it("shows a typed code in upper case and sends its eight letters", async () => {
    const deps = fakeDeps();
    const onPaired = await openScreen(deps);
    const field = await pair("abcd efgh");
    expect(field.value).toBe("ABCD EFGH");
    expect(deps.redeem).toHaveBeenCalledWith("ABCDEFGH");
    expect(onPaired).toHaveBeenCalledOnce();
  });

  it("shows the alphabet problem, tied to the field, and sends nothing", async () => {
    const deps = fakeDeps();
    const onPaired = await openScreen(deps);
    const field = await pair("abcd-ef10");
    const alert = screen.getByRole("alert");
    expect(alert.textContent).toBe("Pairing codes never use O, 0, I, 1 or L. Check the code against the screen it is shown on.");
    expect(field.getAttribute("aria-describedby")).toBe(alert.id);
    expect(deps.redeem).not.toHaveBeenCalled();
    expect(onPaired).not.toHaveBeenCalled();
  });

  it("offers the stranded-sales choice and pairs once the operator keeps them", async () => {
    const deps = fakeDeps({ countForeignUnsent: vi.fn(async () => 3) });
    const onPaired = await openScreen(deps);
    await pair("DEMXK7Q2");
    expect(screen.getByText(/still holds 3 unsent sales/).textContent).toContain("Demo Market");
    expect(onPaired).not.toHaveBeenCalled();
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Keep them on this device and pair" }));
    });
    expect(deps.setAsideForeignUnsent).toHaveBeenCalledWith("b");
    expect(onPaired).toHaveBeenCalledOnce();
  });

  it("words the other-register prompt for one row and for several", async () => {
    for (const [count, text] of [
      [1, "1 unsent sale or cash movement of another register"],
      [5, "5 unsent sales or cash movements of other registers"],
    ] as const) {
      const deps = fakeDeps({
        redeem: vi.fn(async () => ({ terminalId: "t", terminalSecret: "s", businessId: "b", businessName: "B", registerId: "r" })),
        countUnsentOnOtherRegisters: vi.fn(async () => count),
      });
      const onPaired = await openScreen(deps);
      await pair("DEMXK7Q2");
      expect(screen.getByText(new RegExp(text))).toBeTruthy();
      await act(async () => {
        fireEvent.click(screen.getByRole("button", { name: "Pair to this register anyway" }));
      });
      expect(onPaired).toHaveBeenCalledOnce();
      cleanup();
    }
  });

  it("offers the back office only outside the till, and tells of the last unpair", async () => {
    await openScreen(fakeDeps(), { lastUnpair: { at: Date.now() - 3 * 3600_000, kind: "unpaired", reason: null } });
    expect(screen.getByRole("link", { name: "Sign in without a terminal (back office)" }).getAttribute("href")).toBe("/web-login");
    expect(screen.getByText(/^This device was unpaired on/).textContent).toBe("This device was unpaired on 3h ago — reason not recorded.");
    cleanup();
    await openScreen(fakeDeps(), { inShell: true });
    expect(screen.queryByRole("link", { name: /back office/ })).toBeNull();
  });

  it("after a reload takes up the pairing it had redeemed, or gives it back when another is saved", async () => {
    const redeemed = { terminalId: "t9", terminalSecret: "s9", businessId: "b", businessName: "Demo Market", registerId: null };
    const deps = fakeDeps({ countForeignUnsent: vi.fn(async () => 2) });
    deps.pending.keep(redeemed);
    await openScreen(deps);
    expect(await screen.findByRole("button", { name: "Keep them on this device and pair" })).toBeTruthy();
    expect(deps.redeem).not.toHaveBeenCalled();
    cleanup();

    const other = fakeDeps();
    other.pending.keep(redeemed);
    const onPaired = vi.fn();
    await renderAt("/pair", {
      "/pair": () => <PairScreen deps={other} storedTerminalId="t1" lastUnpair={null} inShell onPaired={onPaired} />,
    });
    await waitFor(() => expect(other.pending.read()).toBeNull());
    expect(other.giveBack).toHaveBeenCalledWith(redeemed);
  });
});
