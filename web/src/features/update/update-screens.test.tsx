import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { i18n } from "../../platform/i18n";
import { useUpdateRequirement } from "../../platform/server/update-requirement";
import { useSessionStore } from "../../platform/session/session-store";
import { installFakeShell, settle } from "../../test/fake-shell";
import { failed, fakeTill, ready, renderWithUpdate as show, status } from "../../test/update-till";
import { DeviceUpdatesSection } from "./device-updates-section";
import { RequirementScreens } from "./requirement-screens";
import { bus } from "../../platform/bus/bus";
import { TopBarUpdateIndicator } from "./top-bar-update";
import type { BlockReason, UpdatePhase } from "../../domain/update/update-status";

/** The payment dialog as the bus sees it: registered while it is open. */
let closePayment = () => {};

// The build identifier built into the page, which a test may take away.
const built = vi.hoisted(() => ({ id: "cafcb7c" }));
vi.mock("../../platform/config/build", async (original) => ({
  ...(await original<typeof import("../../platform/config/build")>()),
  get BUILD_ID() {
    return built.id;
  },
}));

const bar = () => document.querySelector(".update-top-bar");

beforeEach(() => {
  closePayment();
  useUpdateRequirement.setState({ requirement: null, refused: false });
  useSessionStore.setState({ user: null });
});
afterEach(() => vi.useRealTimers());

describe("the top bar's update", () => {
  it.each<[string, UpdatePhase | null]>([
    ["no context", null],
    ["idle", { kind: "idle" }],
    ["checking", { kind: "checking" }],
    ["a check failure", failed("check_failed")],
  ])("shows nothing for %s", async (_, phase) => {
    await show(<TopBarUpdateIndicator />, phase ? fakeTill(status(phase)) : null);
    expect(bar()).toBeNull();
  });

  it("shows a settled outcome for 3.5 s, fades it over 0.7 s and is gone at 4.2 s", async () => {
    const till = fakeTill(status({ kind: "checking" }));
    await show(<TopBarUpdateIndicator />, till);
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    till.tell(status({ kind: "done", version: "0.4.10" }));
    expect(screen.getByRole("img", { name: "Updated to Tivra 0.4.10" })).toBeTruthy();
    act(() => {
      vi.advanceTimersByTime(3499);
    });
    expect(bar()?.classList.contains("is-fading")).toBe(false);
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(bar()?.classList.contains("is-fading")).toBe(true);
    act(() => {
      vi.advanceTimersByTime(699);
    });
    expect(bar()).not.toBeNull();
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(bar()).toBeNull();
  });

  it("names the first of three blockers, counts the others and lists them all in the tooltip", async () => {
    closePayment = bus.register("payment:open", () => {});
    await show(<TopBarUpdateIndicator />, fakeTill(status(ready(["printing", "payment_open", "outbox_unsent"]))));
    const button = screen.getByRole("button", { name: "Update details" });
    expect(button.textContent).toBe("Update ready · Wait for the printer to finish +2 more");
    expect(button.title).toBe(
      "Update ready · Wait for the printer to finish · Finish the payment first · Reconnect so the sales taken offline are sent",
    );
  });

  it("leaves out a sale that was finished since the till listed it", async () => {
    await show(<TopBarUpdateIndicator />, fakeTill(status(ready(["sale_open", "printing"]))));
    expect(screen.getByRole("button", { name: "Update details" }).textContent).toBe("Update ready · Wait for the printer to finish");
    fireEvent.click(screen.getByRole("button", { name: "Update details" }));
    const panel = screen.getByRole("dialog", { name: "Update details" });
    expect(within(panel).getByRole("status").textContent).toBe("Before installing:Wait for the printer to finish");
  });

  it("asks with install and later, and after Later shows only the ring", async () => {
    const till = fakeTill(status(ready()));
    await show(<TopBarUpdateIndicator />, till);
    fireEvent.click(screen.getByRole("button", { name: "Install now" }));
    expect(till.client.installNow).toHaveBeenCalledWith({ saleOpen: false, paymentOpen: false });
    fireEvent.click(screen.getByRole("button", { name: "Later" }));
    expect(till.client.later).toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "Update details" }).textContent).toBe("");
    expect(screen.queryByRole("button", { name: "Install now" })).toBeNull();
  });

  it("shows the download's percent in the ring and its label", async () => {
    await show(
      <TopBarUpdateIndicator />,
      fakeTill(status({ kind: "downloading", version: "0.4.10", pct: 39.6, bytes: 4, totalBytes: 10 })),
    );
    const ring = screen.getByRole("img", { name: "Downloading Tivra 0.4.10, 40%" });
    expect(ring.textContent).toBe("40");
  });
});

describe("the device settings' Updates section", () => {
  // The only named region: the panel and the revert inside it have no name of their own.
  const section = () => screen.getByRole("region");

  it("in a browser says updates are for the desktop app, and shows no version", async () => {
    await show(<DeviceUpdatesSection />, null);
    expect(screen.getByRole("region", { name: "Updates" })).toBe(section());
    expect(section().textContent).toBe("UpdatesApp version, and whether an update is waitingUpdates apply to the desktop app only.");
  });

  it.each([
    ["en", "cafcb7c", "0.4.9 (build cafcb7c)"],
    ["en", "", "0.4.9"],
    ["ar", "cafcb7c", "\u20680.4.9\u2069 (البناء \u2068cafcb7c\u2069)"],
  ])("in %s with the build %j shows the version as %j, left to right", async (language, build, text) => {
    built.id = build;
    await i18n.changeLanguage(language);
    try {
      await show(<DeviceUpdatesSection />, fakeTill(status({ kind: "idle" })));
      const version = within(section()).getByText(text);
      expect(version.getAttribute("dir")).toBe("ltr");
    } finally {
      built.id = "cafcb7c";
    }
  });

  it("tells when a check ended only once one has, with the check and the revert beside it", async () => {
    const till = fakeTill(status({ kind: "checking" }, { previous: { version: "0.4.8", savedAt: "2026-12-01T10:00:00Z" } }));
    await show(<DeviceUpdatesSection />, till, () => Date.parse("2026-12-16T02:00:00Z"));
    expect(section().textContent).toContain("Checking for updates…");
    expect(section().textContent).not.toContain("Last checked");
    till.tell(status({ kind: "idle" }, { previous: { version: "0.4.8", savedAt: "2026-12-01T10:00:00Z" } }));
    expect(section().textContent).toContain("You're on the latest version");
    // The business's clock: 02:00 UTC is 04:00 in Beirut.
    expect(section().textContent).toMatch(/Last checked Dec 16, 2026, 04:00\sAM/);
    expect(section().textContent).toMatch(/Previous version0\.4\.8, saved Dec 1, 2026/);
    fireEvent.click(within(section()).getByRole("button", { name: "Check for updates" }));
    expect(till.client.start).toHaveBeenCalled();
  });
});

describe("the update the server asks for", () => {
  const requirement = { minimum: "0.4.10", from: "2026-12-20T09:00:00Z" };

  it("in a browser the blocking screen offers a reload", async () => {
    await show(<RequirementScreens requirement={requirement} refused />, null);
    const dialog = screen.getByRole("dialog", { name: "This till needs an update" });
    expect(dialog.textContent).toContain("Version 0.4.10 is required to keep working. This till is on version 0.4.9.");
    expect(within(dialog).getByRole("button", { name: "Reload to update" })).toBeTruthy();
    expect(within(dialog).queryByRole("button", { name: "Close" })).toBeNull();
  });

  it("the banner's button opens the closable screen; idle after a check, it gives the download page and support", async () => {
    installFakeShell();
    const till = fakeTill(status({ kind: "checking" }));
    await show(<RequirementScreens requirement={requirement} refused={false} />, till);
    till.tell(status({ kind: "idle" }));
    expect(document.documentElement.style.getPropertyValue("--till-banner-inset")).toMatch(/px$/);
    expect(screen.getByRole("status").textContent).toContain("Update this till to version 0.4.10 before Dec 20, 2026");
    fireEvent.click(screen.getByRole("button", { name: "Update now" }));
    const dialog = screen.getByRole("dialog", { name: "This till needs an update" });
    expect(within(dialog).getByRole("button", { name: "Download the installer" })).toBeTruthy();
    expect(within(dialog).getByRole("button", { name: "Contact support" })).toBeTruthy();
    expect(dialog.textContent).toContain("tivra.app/download");
    expect(dialog.textContent).toContain("support@tivra.app");
    // The dialog came with the till idle: it asks for a check once.
    expect(till.client.start).toHaveBeenCalledTimes(1);
    fireEvent.click(within(dialog).getByRole("button", { name: "Close" }));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("in the shell follows the update to its install, and keeps an install answer's blockers", async () => {
    installFakeShell();
    const till = fakeTill(status({ kind: "downloading", version: "0.4.10", pct: 50, bytes: 5, totalBytes: 10 }));
    till.client.installNow.mockResolvedValueOnce({ ok: false, blocked: ["payment_open"] });
    await show(<RequirementScreens requirement={requirement} refused />, till);
    expect(screen.getByRole("img", { name: "Downloading Tivra 0.4.10, 50%" })).toBeTruthy();
    expect(till.client.start).not.toHaveBeenCalled();
    till.tell(status(ready()));
    fireEvent.click(screen.getByRole("button", { name: "Install now" }));
    await act(() => settle());
    expect(screen.getByRole("status").textContent).toBe("Before installing:Finish the payment first");
    till.tell(status({ kind: "installing", version: "0.4.10" }));
    expect((screen.getByRole("button", { name: "Installing Tivra 0.4.10…" }) as HTMLButtonElement).disabled).toBe(true);
  });
});

describe("the question before the window closes while an update is ready", () => {
  const CLOSE = "tivra://close-requested";

  async function closing(phase: UpdatePhase) {
    const shell = installFakeShell({ answers: { "plugin:window|destroy": () => null } });
    const till = fakeTill(status(phase));
    await show(null, till);
    const closed = () => shell.calls.filter((call) => call.cmd === "plugin:window|destroy");
    const requestClose = async () => {
      act(() => shell.emit(CLOSE, null));
      await act(() => settle());
    };
    return { shell, till, closed, requestClose };
  }
  const QUESTION = { name: "Install the update before closing?" };
  const question = () => screen.findByRole("dialog", QUESTION);
  const asksNoMore = () => waitFor(() => expect(screen.queryByRole("dialog", QUESTION)).toBeNull());

  it("does not hold a close unless an update is ready, so the shell closes at once", async () => {
    const { shell, till } = await closing({ kind: "idle" });
    expect(shell.listenerCount(CLOSE)).toBe(0);
    till.tell(status(ready()));
    await act(() => settle());
    expect(shell.listenerCount(CLOSE)).toBe(1);
    till.tell(status({ kind: "installing", version: "0.4.10" }));
    await act(() => settle());
    expect(shell.listenerCount(CLOSE)).toBe(0);
  });

  it("asks, and closing without updating closes the window for real", async () => {
    const { closed, requestClose } = await closing(ready());
    await requestClose();
    const dialog = await question();
    expect(dialog.textContent).toContain("Tivra 0.4.10 is ready. Installing takes about a minute");
    expect(closed()).toEqual([]);
    fireEvent.click(within(dialog).getByRole("button", { name: "Close without updating" }));
    await act(() => settle());
    expect(closed()).toEqual([{ cmd: "plugin:window|destroy", args: { label: "main" } }]);
    await asksNoMore();
  });

  it("lets a second close through while it asks, and asks again once dismissed", async () => {
    const { closed, requestClose } = await closing(ready());
    await requestClose();
    fireEvent.keyDown(await question(), { key: "Escape" });
    await asksNoMore();
    await requestClose();
    await question();
    expect(closed()).toEqual([]);
    await requestClose();
    expect(closed()).toHaveLength(1);
  });

  it("keeps the window with the install answer's reasons, as the answer gave them", async () => {
    const { till, closed, requestClose } = await closing(ready());
    till.client.installNow.mockResolvedValueOnce({ ok: false, blocked: ["payment_open", "sale_open"] });
    await requestClose();
    fireEvent.click(within(await question()).getByRole("button", { name: "Install and close" }));
    await act(() => settle());
    expect(screen.getByRole("alert").textContent).toBe("Before installing:Finish the payment firstFinish or park the open sale");
    expect(closed()).toEqual([]);
    // A rejected call only gives the button back.
    till.client.installNow.mockRejectedValueOnce("the till did not answer");
    fireEvent.click(screen.getByRole("button", { name: "Install and close" }));
    expect(screen.getByRole<HTMLButtonElement>("button", { name: "Install and close" }).disabled).toBe(true);
    await act(() => settle());
    expect(screen.getByRole<HTMLButtonElement>("button", { name: "Install and close" }).disabled).toBe(false);
    expect(screen.queryByRole("dialog", QUESTION)).not.toBeNull();
  });

  it("closes without updating after ten seconds unanswered, counting again after each install call", async () => {
    const { till, closed, requestClose } = await closing(ready());
    await requestClose();
    await question();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    act(() => {
      vi.advanceTimersByTime(9000);
    });
    let answer: (value: { ok: false; blocked: BlockReason[] }) => void = () => {};
    till.client.installNow.mockReturnValueOnce(new Promise((resolve) => (answer = resolve)));
    fireEvent.click(screen.getByRole("button", { name: "Install and close" }));
    // No close while the install call runs, however long it takes.
    act(() => {
      vi.advanceTimersByTime(30_000);
    });
    expect(closed()).toEqual([]);
    await act(async () => answer({ ok: false, blocked: ["printing"] }));
    act(() => {
      vi.advanceTimersByTime(9999);
    });
    expect(closed()).toEqual([]);
    act(() => {
      vi.advanceTimersByTime(1);
    });
    vi.useRealTimers();
    await act(() => settle());
    expect(closed()).toHaveLength(1);
  });
});
