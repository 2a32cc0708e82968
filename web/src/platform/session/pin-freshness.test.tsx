import { beforeEach, describe, expect, it, vi } from "vitest";
import { act, renderHook } from "@testing-library/react";
import type { ConnectivityStatus } from "../../domain/lib/connectivity";
import { installFakeShell, settle } from "../../test/fake-shell";
import { forgetPinFreshnessChecks, usePinFreshnessLock } from "./pin-freshness";
import { storeOfflineUnlock } from "../shell/offline-unlock";
import { useSessionStore } from "./session-store";
import { queueVerifierWork } from "./verifier-queue";

const connectivity = vi.hoisted(() => ({ status: "connected" as ConnectivityStatus }));
vi.mock("../server/use-connectivity", () => ({
  useConnectivity: () => ({ status: connectivity.status, lastPingMs: null, lastSuccessAt: null }),
}));

const USER = { id: "u1", email: "", name: "Ana", role: "", roleName: "", permissions: [], vertical: null, hasPin: true };

function signIn(user = USER) {
  useSessionStore.setState({ token: "t", user, isLocked: false, lockedUserId: null, lockKind: null });
}

async function mount() {
  const hook = renderHook(() => usePinFreshnessLock());
  await act(() => settle());
  return hook;
}

describe("the PIN freshness lock", () => {
  beforeEach(() => {
    connectivity.status = "connected";
    forgetPinFreshnessChecks();
    signIn();
  });

  it.each([
    ["a stale verifier", { userId: "u1", fresh: false }, true],
    ["someone else's verifier", { userId: "u2", fresh: true }, true],
    ["no verifier", null, true],
    ["a fresh verifier", { userId: "u1", fresh: true }, false],
  ])("with %s locks until restart: %s", async (_case, status, locked) => {
    installFakeShell({ answers: { recovery_verifier_status: () => status } });
    await mount();
    expect(useSessionStore.getState()).toMatchObject({ isLocked: locked, lockKind: locked ? "untilRestart" : null });
  });

  it("waits for the PIN a sign-in is keeping before it checks, so that sign-in is not asked for the PIN again", async () => {
    let kept = false;
    let keep = () => {};
    installFakeShell({
      answers: {
        offline_unlock_store: () => new Promise<null>((resolve) => (keep = () => ((kept = true), resolve(null)))),
        recovery_verifier_status: () => ({ userId: "u1", fresh: kept }),
      },
    });
    const keeping = queueVerifierWork(() => storeOfflineUnlock("u1", "1234"));
    await mount();
    keep();
    await act(() => keeping.then(() => settle()));
    expect(useSessionStore.getState().isLocked).toBe(false);
  });

  it.each([
    ["the check fails", { recovery_verifier_status: () => Promise.reject("credential store unavailable") }, USER],
    ["the person has no PIN", { recovery_verifier_status: () => null }, { ...USER, hasPin: false }],
  ])("locks nothing when %s", async (_case, answers, user) => {
    signIn(user);
    installFakeShell({ answers });
    await mount();
    expect(useSessionStore.getState().isLocked).toBe(false);
  });

  it("lifts only its own lock when the connection drops, and asks each person once until it returns", async () => {
    const shell = installFakeShell({ answers: { recovery_verifier_status: () => ({ userId: "u1", fresh: false }) } });
    const hook = await mount();
    expect(useSessionStore.getState().lockKind).toBe("untilRestart");

    connectivity.status = "disconnected";
    hook.rerender();
    await act(() => settle());
    expect(useSessionStore.getState().isLocked).toBe(false);

    connectivity.status = "connected";
    hook.rerender();
    await act(() => settle());
    expect(useSessionStore.getState().lockKind).toBe("untilRestart");
    expect(shell.calls.filter((call) => call.cmd === "recovery_verifier_status")).toHaveLength(2);

    act(() => useSessionStore.getState().unlockScreen());
    hook.rerender();
    await act(() => settle());
    expect(useSessionStore.getState().isLocked).toBe(false);
    expect(shell.calls).toHaveLength(2);
  });

  it("keeps a person's own lock when the connection drops", async () => {
    installFakeShell({ answers: { recovery_verifier_status: () => ({ userId: "u1", fresh: true }) } });
    const hook = await mount();
    act(() => useSessionStore.getState().lockScreen());
    connectivity.status = "disconnected";
    hook.rerender();
    await act(() => settle());
    expect(useSessionStore.getState()).toMatchObject({ isLocked: true, lockKind: "person" });
  });
});
