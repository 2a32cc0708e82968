import { beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { UnpairDeviceLink } from "./unpair-link";
// Loaded by the link on demand; loaded here, it is there in a tick.
import "./unpair-confirmation";

const mocks = vi.hoisted(() => ({
  giveBackPairing: vi.fn(),
  unpairAndRestart: vi.fn(async () => undefined),
  readOutboxCounts: vi.fn(),
}));
vi.mock("../../../platform/terminal/unpair", () => ({ giveBackPairing: mocks.giveBackPairing, unpairAndRestart: mocks.unpairAndRestart }));
vi.mock("../../../platform/terminal/identity", () => {
  const terminal = {
    terminalId: "t1",
    terminalSecret: "s1",
    businessId: "biz",
    businessName: "Demo",
    registerId: "reg_front",
    pairedServerUrl: null,
  };
  return { currentTerminal: () => terminal, useTerminalIdentity: () => ({ terminal, hydrated: true }) };
});
vi.mock("../../../domain/offline/store", () => ({
  offlineStore: async () => ({ readOutboxCounts: mocks.readOutboxCounts }),
  pollOfflineStore: () => () => undefined,
}));

beforeEach(() => {
  mocks.giveBackPairing.mockReset();
  mocks.unpairAndRestart.mockClear();
  mocks.readOutboxCounts.mockReset();
});

async function openConfirmation() {
  render(<UnpairDeviceLink />);
  await act(async () => {
    fireEvent.click(screen.getByRole("button", { name: "Unpair this terminal" }));
  });
}

describe("unpair link", () => {
  it("Cancel closes the confirmation without unpairing", async () => {
    mocks.readOutboxCounts.mockResolvedValue({ pending: 0, blocked: 0, oldestRungAt: null });
    await openConfirmation();
    expect(screen.getByRole("dialog").textContent).toContain("You'll need a new pairing code");
    expect(screen.queryByRole("alert")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(mocks.unpairAndRestart).not.toHaveBeenCalled();
  });

  it.each([
    [{ pending: 1, blocked: 0 }, "This till still holds 1 sale or cash movement that has not reached the server."],
    [{ pending: 2, blocked: 1 }, "This till still holds 3 sales or cash movements that have not reached the server."],
  ])("warns of unsent rows %o", async (counts, text) => {
    mocks.readOutboxCounts.mockResolvedValue({ ...counts, oldestRungAt: null });
    await openConfirmation();
    expect(mocks.readOutboxCounts).toHaveBeenCalledWith("biz", "reg_front");
    expect(screen.getByRole("alert").textContent).toContain(text);
  });

  it("unpairs this device even when the server cannot be told", async () => {
    mocks.readOutboxCounts.mockRejectedValue(new Error("unreadable"));
    mocks.giveBackPairing.mockRejectedValue(new TypeError("Failed to fetch"));
    await openConfirmation();
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Unpair" }));
    });
    expect(mocks.giveBackPairing).toHaveBeenCalledWith(expect.objectContaining({ terminalId: "t1", terminalSecret: "s1" }));
    expect(mocks.unpairAndRestart).toHaveBeenCalledWith("operator unpaired this device from the login screen");
  });
});
