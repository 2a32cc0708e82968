import { beforeEach, describe, expect, it, vi } from "vitest";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { createMemoryHistory, createRootRoute, createRouter, RouterProvider } from "@tanstack/react-router";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import type { ConnectivityStatus } from "../../../domain/lib/connectivity";
import { installFakeShell } from "../../../test/fake-shell";
import { initials as initialsOf } from "../../../platform/lib/initials";
import { LockScreen, lockPinLength } from "./lock-screen";
import { useSessionStore } from "../../../platform/session/session-store";
import { tokenWithPayload } from "../../../platform/session/token";
import { useTillSession } from "../../../platform/session/till-session";

const tiles = vi.hoisted(() => vi.fn(async (): Promise<unknown> => Promise.reject(new Error("down"))));
const currentShift = vi.hoisted(() => vi.fn(async (): Promise<unknown> => ({ id: "s1" })));
vi.mock("../../../platform/server/client", () => ({
  anonymousServer: { auth: { posTerminalUsers: { query: tiles } }, pos: { shifts: { getCurrent: { query: currentShift } } } },
}));

const connectivity = vi.hoisted(() => ({ status: "disconnected" as ConnectivityStatus }));
vi.mock("../../../platform/server/use-connectivity", () => ({
  useConnectivity: () => ({ status: connectivity.status, lastPingMs: null, lastSuccessAt: null }),
}));

const USER = { id: "u1", email: "ana@demo.test", name: "Ana Haddad", role: "", roleName: "", permissions: [], vertical: null };
const VERIFIER = { userId: "u1", pinLength: 4, createdAtMs: 0, failures: 0, lockedUntilMs: 0 };

async function showLock() {
  const root = createRootRoute({ component: () => <LockScreen user={USER} /> });
  const router = createRouter({ routeTree: root, history: createMemoryHistory({ initialEntries: ["/sale"] }) });
  await act(async () => {
    render(
      <QueryClientProvider client={new QueryClient()}>
        <RouterProvider router={router} />
      </QueryClientProvider>,
    );
  });
  return router;
}

async function typePin(pin: string) {
  for (const digit of pin) await act(async () => fireEvent.click(screen.getByRole("button", { name: digit })));
}

describe("the lock screen offline", () => {
  beforeEach(() => {
    connectivity.status = "disconnected";
    useSessionStore.setState({ token: tokenWithPayload({ sub: "u1", iat: Math.floor(Date.now() / 1000) - 60 }), user: USER });
    useSessionStore.getState().lockScreen();
  });

  it("counts a wrong PIN and unlocks with the right one", async () => {
    let outcome: unknown = { outcome: "wrong", attemptsBeforeWait: 2, lockedUntilMs: 0 };
    installFakeShell({ answers: { offline_unlock_status: () => VERIFIER, offline_unlock_verify: () => outcome } });
    await showLock();
    expect(screen.getByText("No connection. You can still unlock with your PIN.")).toBeTruthy();
    expect(screen.getByText("Switching cashier needs the connection.")).toBeTruthy();
    await typePin("1111");
    expect(await screen.findByText("Wrong PIN. 2 more tries before you have to wait.")).toBeTruthy();
    expect(useSessionStore.getState().isLocked).toBe(true);

    outcome = { outcome: "unlocked" };
    await typePin("4821");
    expect(useSessionStore.getState().isLocked).toBe(false);
  });

  it("says when this till cannot unlock for the person until the connection is back", async () => {
    installFakeShell({ answers: { offline_unlock_status: () => ({ ...VERIFIER, userId: "u9" }) } });
    await showLock();
    expect(await screen.findByText("No connection. This till unlocks when the connection is back.")).toBeTruthy();
  });
});

describe("switching cashier", () => {
  it("with an open shift asks first, then clears the session for the sign-in screen", async () => {
    connectivity.status = "connected";
    useSessionStore.setState({ token: "t", user: USER });
    useTillSession.setState({ registerId: "reg_front" });
    useSessionStore.getState().lockScreen();
    const router = await showLock();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Switch User" })));
    expect(currentShift).toHaveBeenCalledWith({ registerId: "reg_front" });
    const dialog = screen.getByRole("dialog", { name: "Open shift detected" });
    fireEvent.click(within(dialog).getByRole("button", { name: "Cancel" }));
    expect(useSessionStore.getState().token).toBe("t");

    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Switch User" })));
    await act(async () =>
      fireEvent.click(within(screen.getByRole("dialog", { name: "Open shift detected" })).getByRole("button", { name: "Switch User" })),
    );
    expect(useSessionStore.getState().token).toBeNull();
    await vi.waitFor(() => expect(router.state.location.pathname).toBe("/login"));
  });
});

describe("the lock screen's PIN length", () => {
  it.each<[string, { id: string; pinLength?: number }[] | undefined, typeof VERIFIER | null, number | undefined]>([
    ["from the person's tile", [{ id: "u1", pinLength: 6 }], null, 6],
    ["4 for a tile without a length", [{ id: "u1" }], null, 4],
    ["free for a person not on the list", [{ id: "u2", pinLength: 6 }], VERIFIER, undefined],
    ["known offline without a list", undefined, { ...VERIFIER, pinLength: 5 }, 5],
    ["4 when the offline length is someone else's", undefined, { ...VERIFIER, userId: "u9", pinLength: 6 }, 4],
  ])("%s", (_case, list, offline, length) => {
    expect(
      lockPinLength(
        "u1",
        list?.map((tile) => ({ name: "x", removable: false, ...tile })),
        offline,
      ),
    ).toBe(length);
  });

  it.each([
    ["Ana Haddad", "AH"],
    ["  rami  ", "R"],
    ["Ana Maria Haddad", "AH"],
    ["", ""],
  ])("initials of %j are %j", (name, initials) => expect(initialsOf(name)).toBe(initials));
});
