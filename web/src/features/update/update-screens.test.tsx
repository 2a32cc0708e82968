import { MantineProvider } from "@mantine/core";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AboutDialog } from "../about/about-dialog";
import { i18n } from "../../platform/i18n";
import { useUpdateRequirement } from "../../platform/server/update-requirement";
import { useSessionStore } from "../../platform/session/session-store";
import { raiseOpenAbout } from "../../platform/shell/open-about";
import { installFakeShell, settle } from "../../test/fake-shell";
import { DeviceUpdatesSection } from "./device-updates-section";
import { RequirementScreens } from "./requirement-screens";
import { bus } from "../../platform/bus/bus";
import { TopBarUpdateIndicator } from "./top-bar-update";
import type { UpdateClient } from "./update-client";
import { UpdateProvider } from "./update-provider";
// Loaded lazily by the provider; loaded here so that a render settles in a tick.
import "./update-root";
import type { BlockReason, UpdatePhase, UpdateStatus } from "../../domain/update/update-status";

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

const status = (state: UpdatePhase, more: Partial<UpdateStatus> = {}): UpdateStatus => ({
  state,
  current: "0.4.9",
  previous: null,
  minimumVersion: null,
  skipped: null,
  ...more,
});
const ready = (blocked: BlockReason[] | null = null): UpdatePhase => ({
  kind: "ready",
  version: "0.4.10",
  notes: null,
  needsConfirm: true,
  blocked,
});
const failed = (reason: string, restored = false, detail: string | null = null): UpdatePhase => ({
  kind: "failed",
  reason,
  detail,
  restored,
});

/** A till whose status the test sets; every operation is recorded. */
function fakeTill(first: UpdateStatus) {
  let tell: (next: UpdateStatus) => void = () => {};
  const client = {
    status: vi.fn(async () => first),
    start: vi.fn(async () => {}),
    installNow: vi.fn<UpdateClient["installNow"]>(async () => ({ ok: true })),
    later: vi.fn(async () => {}),
    revert: vi.fn<UpdateClient["revert"]>(async () => ({ ok: true })),
    openRecovery: vi.fn(async () => ({ ok: true })),
    pendingRevert: vi.fn(async () => null),
    ackRevert: vi.fn(async () => true),
    subscribe: vi.fn(async (callback: (next: UpdateStatus) => void) => {
      tell = callback;
      callback(first);
      return () => {};
    }),
  } satisfies UpdateClient;
  return { client, tell: (next: UpdateStatus) => act(() => tell(next)) };
}

async function show(node: ReactNode, till: ReturnType<typeof fakeTill> | null, now = () => 0) {
  render(
    <MantineProvider>
      <QueryClientProvider client={new QueryClient()}>
        <UpdateProvider client={till?.client ?? null} autoCheck={false} now={now}>
          {node}
        </UpdateProvider>
      </QueryClientProvider>
    </MantineProvider>,
  );
  await act(() => settle());
}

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

describe("the update panel in the About dialog", () => {
  async function about(phase: UpdatePhase, more: Partial<UpdateStatus> = {}, till = fakeTill(status(phase, more))) {
    installFakeShell();
    await show(<AboutDialog />, till, () => Date.parse("2026-12-16T02:00:00Z"));
    act(() => raiseOpenAbout());
    return { till, dialog: await screen.findByRole("dialog", { name: "Tivra" }) };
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
