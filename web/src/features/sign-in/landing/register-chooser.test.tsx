import { beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { useSessionStore } from "../../../platform/session/session-store";
import { bus } from "../../../platform/bus/bus";
import { tillSession } from "../../../platform/session/till-session";
import { renderAt } from "../../../test/test-routing";
import { RegisterChooser } from "./register-chooser";

const list = vi.hoisted(() => vi.fn());
const bound = vi.hoisted(() => ({ registerId: null as string | null }));
vi.mock("../../../platform/server/client", () => ({ anonymousServer: { pos: { register: { list: { query: list } } } } }));
vi.mock("../../../platform/terminal/identity", () => ({
  useTerminalIdentity: () => ({
    terminal: { businessId: "biz", businessName: "Demo", registerId: bound.registerId },
    hydrated: true,
    unreadable: false,
    error: null,
  }),
}));
vi.mock("../pairing/unpair-link", () => ({ UnpairDeviceLink: () => <button type="button">Unpair this terminal</button> }));

const register = (id: string, status: string) => ({ id, name: `Till ${id}`, status, locationName: "Main floor" });

beforeEach(() => {
  list.mockReset();
  bound.registerId = null;
  tillSession.getState().reset();
  useSessionStore.setState({
    user: { id: "u", email: "", name: "", role: "", roleName: "", permissions: ["pos.register.update"], vertical: null },
  });
});

// The cache's own retries are the browser tests' business; here a failure shows at once.
const open = async () => {
  const queries = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const router = await renderAt(
    "/",
    {
      "/": () => (
        <QueryClientProvider client={queries}>
          <RegisterChooser />
        </QueryClientProvider>
      ),
    },
    ["/registers"],
  );
  await waitFor(() => expect(screen.queryByText("Loading registers...")).toBeNull());
  return router;
};

function expectWayOut() {
  expect(screen.getByRole("button", { name: "Sign out" })).toBeTruthy();
  expect(screen.getByRole("button", { name: "Unpair this terminal" })).toBeTruthy();
}

describe("register chooser", () => {
  it("takes the till's own register when it is active", async () => {
    bound.registerId = "b";
    list.mockResolvedValue([register("a", "active"), register("b", "active")]);
    await open();
    expect(tillSession.getState().registerId).toBe("b");
  });

  it("explains a bound register in maintenance and offers Registers, sign-out and unpairing", async () => {
    bound.registerId = "a";
    list.mockResolvedValue([register("a", "maintenance")]);
    const signOut = vi.fn();
    const stopHearing = bus.register("session:sign-out", () => void signOut());
    await open();
    expect(
      screen.getByText(
        "This device is paired to \u2068Till a\u2069, which is in maintenance. Set it active in Registers to sell on this till.",
      ),
    ).toBeTruthy();
    expect(screen.getByRole("link", { name: "Open Registers" }).getAttribute("href")).toBe("/registers");
    expect(screen.getByRole("button", { name: "Unpair this terminal" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Sign out" }));
    expect(signOut).toHaveBeenCalledOnce();
    stopHearing();
    expect(tillSession.getState().registerId).toBeNull();
  });

  it("lists several active registers by name and location for the person to choose", async () => {
    list.mockResolvedValue([register("a", "active"), register("b", "inactive"), register("c", "active")]);
    await open();
    expect(screen.queryByRole("button", { name: /Till b/ })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: /Till c/ }));
    expect(tillSession.getState().registerId).toBe("c");
  });

  it("offers another try when the registers could not be loaded", async () => {
    list.mockRejectedValueOnce(new Error("offline")).mockResolvedValueOnce([register("a", "active")]);
    await open();
    expect(screen.getByText("The registers could not be loaded.")).toBeTruthy();
    expectWayOut();
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    });
    await waitFor(() => expect(tillSession.getState().registerId).toBe("a"));
  });

  it("offers a way out when no register is active", async () => {
    list.mockResolvedValue([register("a", "inactive")]);
    await open();
    expect(screen.getByText("No active registers available.")).toBeTruthy();
    expectWayOut();
    expect(screen.queryByRole("link", { name: "Open Registers" })).toBeNull();
  });
});
