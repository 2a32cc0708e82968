import { beforeEach, describe, expect, it, vi } from "vitest";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { createMemoryHistory, createRootRoute, createRouter, RouterProvider } from "@tanstack/react-router";
import { act, fireEvent, render, screen } from "@testing-library/react";
import type { ConnectivityStatus } from "../../domain/lib/connectivity";
import { BusinessModeBanner } from "./business-mode";
import { BUSINESS_MODE_PREFIX } from "../../domain/lib/kept-business-mode";
import { useSessionStore } from "./session-store";
import { requestSignOut } from "./sign-out";
import { SignOutFlow } from "./sign-out-flow";
import { useTillSession } from "./till-session";

const calls = vi.hoisted(() => ({
  logout: vi.fn(async (_input?: unknown) => ({ success: true })),
  getCurrent: vi.fn(async (_input: unknown): Promise<unknown> => null),
  mode: vi.fn(async (): Promise<unknown> => ({ mode: "live" })),
}));
vi.mock("../server/client", () => ({
  anonymousServer: {
    auth: { logout: { mutate: calls.logout } },
    pos: { shifts: { getCurrent: { query: calls.getCurrent } } },
    business: { mode: { query: calls.mode } },
  },
}));

const connectivity = vi.hoisted(() => ({ status: "connected" as ConnectivityStatus }));
vi.mock("../server/connectivity", async (original) => ({
  ...(await original<typeof import("../server/connectivity")>()),
  getConnectivity: () => ({ status: connectivity.status, lastPingMs: null, lastSuccessAt: null }),
}));

const terminal = vi.hoisted(() => ({ state: { terminal: { businessId: "biz-1" }, hydrated: true, unreadable: false, error: null } }));
vi.mock("../terminal/identity", () => ({ useTerminalIdentity: () => terminal.state }));

const USER = { id: "u1", email: "", name: "Ana", role: "", roleName: "", permissions: [] as string[], vertical: null };

async function show(ui: React.ReactNode) {
  const root = createRootRoute({ component: () => <>{ui}</> });
  const router = createRouter({ routeTree: root, history: createMemoryHistory({ initialEntries: ["/home"] }) });
  await act(async () => {
    render(
      <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
        <RouterProvider router={router} />
      </QueryClientProvider>,
    );
  });
}

async function askToSignOut() {
  await act(async () => {
    requestSignOut();
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

describe("signing out", () => {
  beforeEach(() => {
    connectivity.status = "connected";
    calls.logout.mockClear();
    calls.getCurrent.mockImplementation(async () => null);
    useSessionStore.setState({ token: "t", refreshToken: "r", user: USER, sessionType: "terminal", isLocked: false, lockKind: null });
    useTillSession.setState({ registerId: "reg_front" });
  });

  it("without an open shift tells the server for the register and clears the session", async () => {
    await show(<SignOutFlow />);
    await askToSignOut();
    expect(calls.logout).toHaveBeenCalledWith({ registerId: "reg_front" });
    expect(useSessionStore.getState().token).toBeNull();
    expect(useTillSession.getState().registerId).toBeNull();
  });

  it("offline offers to lock instead, and locking keeps the session", async () => {
    connectivity.status = "disconnected";
    await show(<SignOutFlow />);
    await askToSignOut();
    expect(screen.getByRole("dialog", { name: "Offline: sign out?" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Lock the till" }));
    expect(useSessionStore.getState()).toMatchObject({ token: "t", isLocked: true, lockKind: "person" });
    expect(calls.logout).not.toHaveBeenCalled();
  });

  it.each([
    ["who may close shifts", ["pos.shift.close"], ["End Shift First", "Logout Without Closing"], /strongly recommended/],
    ["who may not", [], ["Logout Without Closing"], /A manager closes it/],
  ])("with an open shift, a person %s reads what happens to it", async (_case, permissions, buttons, body) => {
    calls.getCurrent.mockImplementation(async () => ({ id: "s1" }));
    useSessionStore.setState({ user: { ...USER, permissions } });
    await show(<SignOutFlow />);
    await askToSignOut();
    const dialog = screen.getByRole("dialog", { name: "Open shift detected" });
    expect(dialog.textContent).toMatch(body);
    expect(screen.getAllByRole("button").map((button) => button.textContent)).toEqual(buttons);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Logout Without Closing" })));
    expect(calls.logout).toHaveBeenCalledOnce();
    expect(useSessionStore.getState().token).toBeNull();
  });

  it("clears the session even when the server's sign-out fails", async () => {
    calls.logout.mockImplementationOnce(async () => Promise.reject(new Error("down")));
    await show(<SignOutFlow />);
    await askToSignOut();
    expect(useSessionStore.getState().token).toBeNull();
  });
});

describe("the test-mode banner", () => {
  beforeEach(() => useSessionStore.setState({ sessionType: "terminal", token: "t" }));

  it("shows the business's last known mode until the server answers, then keeps the answer", async () => {
    window.localStorage.setItem(BUSINESS_MODE_PREFIX + "biz-1", "test");
    let answer: (mode: unknown) => void = () => {};
    calls.mode.mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    await show(<BusinessModeBanner />);
    expect(screen.getByText("Test mode — sales are not real")).toBeTruthy();
    await act(async () => answer({ mode: "live" }));
    await vi.waitFor(() => expect(screen.queryByText("Test mode — sales are not real")).toBeNull());
    expect(window.localStorage.getItem(BUSINESS_MODE_PREFIX + "biz-1")).toBe("live");
  });

  it("ignores a stored value that is not a mode", async () => {
    window.localStorage.setItem(BUSINESS_MODE_PREFIX + "biz-1", "maybe");
    calls.mode.mockImplementation(() => new Promise(() => {}));
    await show(<BusinessModeBanner />);
    expect(screen.queryByRole("status")).toBeNull();
  });
});
