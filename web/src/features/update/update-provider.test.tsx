import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, render } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useUpdateRequirement } from "../../platform/server/update-requirement";
import { useTillSession } from "../../platform/session/till-session";
import { installFakeShell, settle, type FakeShell } from "../../test/fake-shell";
import { cartKey } from "../../platform/till-cart/cart-queue";
// Loaded lazily by the client; loaded here so that its first load does not count against a wait.
import "../../platform/shell/events";
import "./update-root";
import { bus } from "../../platform/bus/bus";
import { UPDATE_STATE_EVENT } from "./update-client";
import { CHECK_EVERY_MS } from "./update-follower";
import { useUpdate, type UpdateContextValue } from "./update-context";
import { UpdateProvider } from "./update-provider";
import type { UpdatePhase } from "../../domain/update/update-status";

/** The payment dialog as the bus sees it: registered while it is open. */
let closePayment = () => {};

const status = (state: UpdatePhase) => ({ state, current: "0.4.9", previous: null, minimumVersion: null, skipped: null });
const READY: UpdatePhase = { kind: "ready", version: "0.4.10", notes: null, needsConfirm: true, blocked: null };

function tillShell(first: UpdatePhase = { kind: "idle" }): FakeShell {
  return installFakeShell({
    answers: {
      update_status: () => status(first),
      update_start: () => null,
      update_later: () => null,
      update_install_now: () => ({ ok: false, blocked: ["printing"] }),
      update_revert: () => ({ ok: true }),
      update_pending_revert: () => null,
    },
  });
}

function renderProvider(options: { now?: () => number; autoCheck?: boolean; queryClient?: QueryClient } = {}) {
  const seen: { current: UpdateContextValue | null } = { current: null };
  function Probe() {
    seen.current = useUpdate();
    return null;
  }
  const queryClient = options.queryClient ?? new QueryClient();
  const wrap = (node: ReactNode) => <QueryClientProvider client={queryClient}>{node}</QueryClientProvider>;
  render(
    wrap(
      <UpdateProvider now={options.now} autoCheck={options.autoCheck}>
        <Probe />
      </UpdateProvider>,
    ),
  );
  return seen;
}

// The revert report asks for its record once per page, whichever test comes first.
const names = (shell: FakeShell) => shell.calls.map((call) => call.cmd).filter((name) => name !== "update_pending_revert");

beforeEach(() => {
  useTillSession.getState().reset();
  closePayment();
  useUpdateRequirement.setState({ requirement: null, refused: false });
});
afterEach(() => vi.useRealTimers());

describe("the update state of the page", () => {
  it("outside the shell calls nothing and gives no context", async () => {
    const seen = renderProvider();
    await act(() => settle());
    expect(seen.current).toBeNull();
    expect(window.__TIVRA__).toBeUndefined();
  });

  it("listens before it asks for the status, and follows every event after", async () => {
    const shell = tillShell();
    const seen = renderProvider({ autoCheck: false });
    await act(() => settle());
    expect(names(shell)).toEqual(["update_status"]);
    expect(shell.listenerCount(UPDATE_STATE_EVENT)).toBe(1);
    expect(seen.current?.snapshot.state).toEqual({ kind: "idle" });
    act(() => shell.emit(UPDATE_STATE_EVENT, status({ kind: "downloading", version: "0.4.10", pct: 40, bytes: 4, totalBytes: 10 })));
    expect(seen.current?.snapshot.state.kind).toBe("downloading");
    // Something that is no status is not taken for one.
    act(() => shell.emit(UPDATE_STATE_EVENT, { state: { kind: "exploded" } }));
    expect(seen.current?.snapshot.state.kind).toBe("downloading");
  });

  it("stays empty when the first status cannot be read", async () => {
    const shell = tillShell();
    shell.answers.update_status = () => Promise.reject("the till is starting");
    const seen = renderProvider({ autoCheck: false });
    await act(() => settle());
    expect(seen.current).toBeNull();
    expect(shell.listenerCount(UPDATE_STATE_EVENT)).toBe(0);
  });

  it("marks when a check ended, and asks again about an update made ready after Later", async () => {
    const shell = tillShell({ kind: "checking" });
    let now = 1000;
    const seen = renderProvider({ autoCheck: false, now: () => now });
    await act(() => settle());
    expect(seen.current?.lastCheckedAt).toBeNull();
    now = 5000;
    act(() => shell.emit(UPDATE_STATE_EVENT, status({ kind: "idle" })));
    expect(seen.current?.lastCheckedAt).toBe(5000);
    act(() => shell.emit(UPDATE_STATE_EVENT, status(READY)));
    act(() => seen.current!.later());
    expect(seen.current?.deferred).toBe(true);
    await vi.waitFor(() => expect(names(shell)).toContain("update_later"));
    // The same ready phase again keeps Later; a new one asks again.
    act(() => shell.emit(UPDATE_STATE_EVENT, status(READY)));
    expect(seen.current?.deferred).toBe(true);
    act(() => shell.emit(UPDATE_STATE_EVENT, status({ kind: "downloading", version: "0.4.11", pct: 1, bytes: 1, totalBytes: null })));
    act(() => shell.emit(UPDATE_STATE_EVENT, status({ ...READY, version: "0.4.11" })));
    expect(seen.current?.deferred).toBe(false);
  });

  it("closing the shift asks again about an update put off during it", async () => {
    const shell = tillShell(READY);
    useTillSession.setState({ shiftId: "s-1" });
    const seen = renderProvider({ autoCheck: false });
    await act(() => settle());
    act(() => seen.current!.later());
    expect(seen.current?.deferred).toBe(true);
    act(() => {
      useTillSession.setState({ shiftId: null });
    });
    expect(seen.current?.deferred).toBe(false);
    await vi.waitFor(() => expect(names(shell)).toContain("update_later"));
  });

  it("checks at once and every four hours, and ignores a refused check", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    const shell = tillShell();
    shell.answers.update_start = () => Promise.reject("busy");
    renderProvider();
    await act(() => settle());
    expect(names(shell).filter((name) => name === "update_start")).toHaveLength(1);
    act(() => {
      vi.advanceTimersByTime(CHECK_EVERY_MS - 1);
    });
    expect(names(shell).filter((name) => name === "update_start")).toHaveLength(1);
    act(() => {
      vi.advanceTimersByTime(1);
    });
    await act(() => settle());
    expect(names(shell).filter((name) => name === "update_start")).toHaveLength(2);
  });

  it("asks for the first check once it follows the status, so a check that ends at once still marks when it ended", async () => {
    const shell = tillShell();
    shell.answers.update_start = () => {
      shell.emit(UPDATE_STATE_EVENT, status({ kind: "checking" }));
      shell.emit(UPDATE_STATE_EVENT, status({ kind: "idle" }));
      return null;
    };
    // The till registers the page's listener later than it runs the check.
    shell.holdListen = true;
    const seen = renderProvider({ now: () => 7000 });
    await act(() => settle());
    act(() => shell.finishListens());
    await act(() => settle());
    expect(seen.current?.lastCheckedAt).toBe(7000);
  });

  it("installs with the sale and payment as they are at that moment, and reverts with the server's minimum", async () => {
    const shell = tillShell(READY);
    const queryClient = new QueryClient();
    useTillSession.setState({ registerId: "r-1" });
    const seen = renderProvider({ autoCheck: false, queryClient });
    await act(() => settle());
    expect(seen.current?.busy).toEqual({ saleOpen: false, paymentOpen: false });
    act(() => {
      queryClient.setQueryData(cartKey("r-1"), { items: [{ id: "line-1" }] });
      closePayment = bus.register("payment:open", () => {});
    });
    expect(seen.current?.busy).toEqual({ saleOpen: true, paymentOpen: true });
    await expect(seen.current!.install()).resolves.toEqual({ ok: false, blocked: ["printing"] });
    expect(shell.calls.at(-1)).toEqual({ cmd: "update_install_now", args: { busy: { saleOpen: true, paymentOpen: true } } });

    useUpdateRequirement.setState({ requirement: { minimum: "0.4.8", from: "2026-12-20T00:00:00Z" } });
    await expect(seen.current!.revert()).resolves.toEqual({ ok: true });
    expect(shell.calls.at(-1)).toEqual({ cmd: "update_revert", args: { request: { confirmed: true, minimumVersion: "0.4.8" } } });
  });
});
