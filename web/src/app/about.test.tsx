import { act, fireEvent, screen, within } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import type { UpdatePhase, UpdateStatus } from "../domain/update/update-status";
import { useUpdateRequirement } from "../platform/server/update-requirement";
import { useSessionStore } from "../platform/session/session-store";
import { raiseOpenAbout } from "../platform/shell/open-about";
import { installFakeShell, settle } from "../test/fake-shell";
import { failed, fakeTill, renderWithUpdate as show, status } from "../test/update-till";
import { About } from "./about";

beforeEach(() => {
  useUpdateRequirement.setState({ requirement: null, refused: false });
  useSessionStore.setState({ user: null });
});

describe("the update panel in the About dialog", () => {
  async function about(phase: UpdatePhase, more: Partial<UpdateStatus> = {}, till = fakeTill(status(phase, more))) {
    installFakeShell();
    await show(<About />, till, () => Date.parse("2026-12-16T02:00:00Z"));
    act(() => raiseOpenAbout());
    const dialog = await screen.findByRole("dialog", { name: "Tivra" });
    // The dialog and the update's section each load on the first open.
    await within(dialog).findByRole("region", { name: "Updates" });
    return { till, dialog };
  }

  it("says a check failed without an alert, and offers to try again", async () => {
    const { dialog, till } = await about(failed("check_failed"));
    expect(dialog.textContent).toContain("Couldn't check for updates. Tivra will try again");
    expect(within(dialog).queryByRole("alert")).toBeNull();
    fireEvent.click(within(dialog).getByRole("button", { name: "Try again" }));
    expect(till.client.start).toHaveBeenCalled();
  });

  it("a restored install: back on the version, why, the support detail, and a check instead of Try again", async () => {
    const { dialog } = await about(failed("install_failed", true, "exit code 3"));
    expect(dialog.textContent).toContain("Back on Tivra 0.4.9");
    const alert = within(dialog).getByRole("alert");
    expect(alert.className).toContain("is-warning");
    expect(alert.textContent).toBe("The new version couldn't start on this till; it's back on 0.4.9.For support: exit code 3");
    expect(within(dialog).queryByRole("button", { name: "Try again" })).toBeNull();
    expect(within(dialog).getByRole("button", { name: "Check for updates" })).toBeTruthy();
  });

  it("a failed revert: the update failed, still on the version, in the destructive tone", async () => {
    const { dialog } = await about(failed("revert_failed"));
    expect(dialog.textContent).toContain("The update failedTivra is still on version 0.4.9.");
    const alert = within(dialog).getByRole("alert");
    expect(alert.className).toContain("is-destructive");
    expect(alert.textContent).toBe("Going back to the previous version did not finish.");
  });

  it.each([
    ["revert", "0.4.10 was taken off this till. Tivra will wait for the next version."],
    ["start_failed", "0.4.10 couldn't start on this till. Tivra will wait for the next version."],
  ])("tells which version is passed over (%s)", async (reason, text) => {
    const { dialog } = await about({ kind: "idle" }, { skipped: { version: "0.4.10", reason } });
    expect(dialog.textContent).toContain(text);
  });

  it("tells when the last check ended", async () => {
    const till = fakeTill(status({ kind: "checking" }));
    const { dialog } = await about({ kind: "checking" }, {}, till);
    expect(dialog.textContent).not.toContain("Last checked");
    till.tell(status({ kind: "idle" }));
    expect(dialog.textContent).toContain("You're on the latest version");
    expect(dialog.textContent).toMatch(/Last checked Dec 16, 2026/);
  });

  it("with the previous version equal to this one: none saved, the hint, and no revert", async () => {
    useSessionStore.setState({ user: { permissions: ["pos.terminals.manage"] } as never });
    const { dialog } = await about({ kind: "idle" }, { previous: { version: "0.4.9", savedAt: "2026-12-01T10:00:00Z" } });
    expect(dialog.textContent).toContain("None saved yet");
    expect(dialog.textContent).toContain("The version before the last update is kept");
    expect(within(dialog).queryByRole("button", { name: "Revert to previous version" })).toBeNull();
  });

  it("shows the previous version to everyone, but offers the revert only to who may manage the till", async () => {
    const previous = { previous: { version: "0.4.8", savedAt: "2026-12-01T10:00:00Z" }, minimumVersion: "0.4.9" };
    const first = await about({ kind: "idle" }, previous);
    expect(first.dialog.textContent).toMatch(/0\.4\.8, saved Dec 1, 2026/);
    expect(within(first.dialog).queryByRole("button", { name: "Revert to previous version" })).toBeNull();
  });

  it("confirms a revert in place, and keeps what blocks it in the confirmation", async () => {
    useSessionStore.setState({ user: { permissions: ["pos.terminals.manage"] } as never });
    const till = fakeTill(
      status({ kind: "idle" }, { previous: { version: "0.4.8", savedAt: "2026-12-01T10:00:00Z" }, minimumVersion: "0.4.9" }),
    );
    till.client.revert.mockResolvedValueOnce({ ok: false, blocked: ["below_minimum", "parked_sales"] });
    const { dialog } = await about({ kind: "idle" }, {}, till);
    fireEvent.click(within(dialog).getByRole("button", { name: "Revert to previous version" }));
    const box = within(dialog).getByRole("group", { name: "Go back to Tivra 0.4.8?" });
    expect(document.activeElement).toBe(within(box).getByRole("button", { name: "Cancel" }));
    fireEvent.click(within(box).getByRole("button", { name: "Revert" }));
    await act(() => settle());
    expect(within(box).getByRole("alert").textContent).toBe(
      "Before going back:Version 0.4.8 is older than the oldest version this business's tills may run (0.4.9)Send or finish the sales parked on this till",
    );
    fireEvent.click(within(box).getByRole("button", { name: "Revert" }));
    await act(() => settle());
    expect(within(dialog).queryByRole("group")).toBeNull();
    expect(till.client.revert).toHaveBeenCalledTimes(2);
  });

  it("says the recovery tool is not installed when it cannot be opened", async () => {
    const till = fakeTill(status({ kind: "idle" }));
    till.client.openRecovery.mockResolvedValueOnce({ ok: false });
    const { dialog } = await about({ kind: "idle" }, {}, till);
    expect(dialog.textContent).toContain("You'll need your PIN.");
    fireEvent.click(within(dialog).getByRole("button", { name: "Problems after an update? Open Tivra Recovery" }));
    await act(() => settle());
    expect(dialog.textContent).toContain("Tivra Recovery isn't installed on this till yet.");
    expect(dialog.textContent).not.toContain("You'll need your PIN.");
  });
});
