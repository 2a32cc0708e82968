import { beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../test/fake-shell";
import { completePinSignIn } from "./pin-sign-in";
import { PIN_VERSION_KEY } from "./pin-version";
import { useSessionStore } from "./session-store";

const answer = (change: Record<string, unknown> = {}) =>
  ({
    accessToken: "access-1",
    refreshToken: "refresh-1",
    user: { id: "u7", email: "rami@demo.test", name: "Rami" },
    permissions: ["pos.sale.create"],
    ...change,
  }) as never;

describe("completing a PIN sign-in", () => {
  beforeEach(() => {
    useSessionStore.getState().clearAuth();
    vi.spyOn(console, "warn").mockImplementation(() => {});
  });

  it("signs in as a till session, keeps the PIN for offline unlock and remembers the PIN version", async () => {
    const shell = installFakeShell({ answers: { offline_unlock_clear: () => null, offline_unlock_store: () => null } });
    await completePinSignIn(useSessionStore, answer({ pinVersion: 3 }), "4821");
    expect(useSessionStore.getState()).toMatchObject({
      token: "access-1",
      refreshToken: "refresh-1",
      sessionType: "terminal",
      user: { id: "u7", role: "", permissions: ["pos.sale.create"], vertical: null },
    });
    expect(shell.calls.at(-1)).toEqual({ cmd: "offline_unlock_store", args: { userId: "u7", pin: "4821" } });
    expect(JSON.parse(window.localStorage.getItem(PIN_VERSION_KEY)!)).toEqual({ userId: "u7", pinVersion: 3 });
  });

  it("forgets a remembered PIN version when the answer carries none, and is not failed by the PIN store", async () => {
    window.localStorage.setItem(PIN_VERSION_KEY, JSON.stringify({ userId: "u7", pinVersion: 2 }));
    installFakeShell({
      answers: { offline_unlock_clear: () => null, offline_unlock_store: () => Promise.reject("not a PIN this till can keep") },
    });
    await expect(completePinSignIn(useSessionStore, answer(), "12")).resolves.toBeUndefined();
    expect(useSessionStore.getState().user?.id).toBe("u7");
    expect(window.localStorage.getItem(PIN_VERSION_KEY)).toBeNull();
    expect(console.warn).toHaveBeenCalled();
  });

  it("outside the till signs in without the PIN store", async () => {
    await completePinSignIn(useSessionStore, answer(), "4821");
    expect(useSessionStore.getState().user?.id).toBe("u7");
  });

  it.each([
    ["no access token", { accessToken: "" }],
    ["no person", { user: null }],
  ])("refuses an answer with %s and stays signed out", async (_case, change) => {
    await expect(completePinSignIn(useSessionStore, answer(change), "4821")).rejects.toThrow(/sign-in answer/);
    expect(useSessionStore.getState().token).toBeNull();
  });
});
