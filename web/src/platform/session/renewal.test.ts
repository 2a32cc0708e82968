import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { RenewalFailure, renewTokens, type HeldTokens, type RenewalContext } from "./renewal";
import { createRenewalTimer, renewalDelay } from "./renewal-timer";
import { tokenWithPayload } from "./token";

const NOW = Date.UTC(2026, 11, 15, 8, 0, 0);
const secondsFrom = (ms: number) => Math.floor((NOW + ms) / 1000);

describe("the renewal timer", () => {
  it.each([
    ["expires in 30 seconds: at once", { exp: secondsFrom(30_000) }, 0],
    ["expired an hour ago: at once", { exp: secondsFrom(-3_600_000) }, 0],
    ["expires in ten minutes: a minute before", { exp: secondsFrom(600_000) }, 540_000],
    ["carries no expiry: never", { sub: "u1" }, null],
    ["carries an expiry that is not a number: never", { exp: "soon" }, null],
  ])("a token that %s", (_case, payload, delay) => {
    expect(renewalDelay(tokenWithPayload(payload), NOW)).toBe(delay);
  });

  it.each([null, "", "not-a-token", "a.%%%.c", `a.${btoa("[1,2]")}.c`])("reads no expiry from %j", (token) => {
    expect(renewalDelay(token, NOW)).toBeNull();
  });

  describe("firing", () => {
    beforeEach(() => vi.useFakeTimers({ now: NOW }));
    afterEach(() => vi.useRealTimers());

    it("renews when due, sets itself again for each new token and stops when the token goes", async () => {
      const renew = vi.fn(async () => true);
      const timer = createRenewalTimer(renew);
      timer.follow(tokenWithPayload({ exp: secondsFrom(120_000) }));
      await vi.advanceTimersByTimeAsync(59_999);
      expect(renew).not.toHaveBeenCalled();
      await vi.advanceTimersByTimeAsync(1);
      expect(renew).toHaveBeenCalledOnce();

      timer.follow(tokenWithPayload({ exp: secondsFrom(30_000) }));
      await vi.advanceTimersByTimeAsync(0);
      expect(renew).toHaveBeenCalledTimes(2);

      timer.follow(tokenWithPayload({ exp: secondsFrom(600_000) }));
      timer.follow(null);
      await vi.advanceTimersByTimeAsync(3_600_000);
      expect(renew).toHaveBeenCalledTimes(2);
    });

    it("never fires for a token without an expiry, and a failing renewal does not escape", async () => {
      const renew = vi.fn(async () => {
        throw new Error("offline");
      });
      const timer = createRenewalTimer(renew);
      timer.follow(tokenWithPayload({ sub: "u1" }));
      await vi.advanceTimersByTimeAsync(86_400_000);
      expect(renew).not.toHaveBeenCalled();
      timer.follow(tokenWithPayload({ exp: secondsFrom(0) }));
      await vi.advanceTimersByTimeAsync(0);
      expect(renew).toHaveBeenCalledOnce();
    });
  });
});

const terminalToken = tokenWithPayload({ sub: "acct-1", exp: secondsFrom(600_000) });
const webToken = tokenWithPayload({ sub: "acct-1", bid: "biz-9", exp: secondsFrom(600_000) });

function answer(status: number, body: unknown, headers: Record<string, string> = {}): Response {
  return new Response(JSON.stringify(body), { status, headers: { "content-type": "application/json", ...headers } });
}

const renewed = (accessToken: string, refreshToken?: string) => ({ result: { data: { json: { accessToken, refreshToken } } } });

function context(held: HeldTokens, reply: () => Promise<Response>, terminal = true) {
  const state = { ...held };
  const fetch = vi.fn((_url: RequestInfo | URL, _init?: RequestInit) => reply());
  const ctx: RenewalContext = {
    held: () => state,
    keep: (token, refreshToken) => Object.assign(state, { token, refreshToken }),
    stored: () => ({ token: state.token, refreshToken: state.refreshToken }),
    terminal: async () => (terminal ? { terminalId: "term-1", terminalSecret: "s3cret" } : null),
    fetch: fetch as unknown as typeof globalThis.fetch,
    wait: async () => {},
  };
  return { ctx, state, fetch };
}

describe("renewing the tokens", () => {
  it("renews a till session through its own path with the terminal's headers", async () => {
    const { ctx, state, fetch } = context({ token: terminalToken, refreshToken: "r1", sessionType: "terminal" }, async () =>
      answer(200, renewed("new-access", "r2")),
    );
    await expect(renewTokens(ctx)).resolves.toBe(true);
    expect(state).toMatchObject({ token: "new-access", refreshToken: "r2" });
    const [url, init] = fetch.mock.calls[0]!;
    expect(String(url)).toMatch(/\/trpc\/auth\.refreshPosToken$/);
    expect(init?.method).toBe("POST");
    expect(init?.headers).toMatchObject({
      "Content-Type": "application/json",
      "x-pos-terminal-id": "term-1",
      "x-pos-terminal-secret": "s3cret",
      "x-tivra-app-kind": "web",
    });
    expect(JSON.parse(String(init?.body))).toEqual({ json: { refreshToken: "r1" } });
  });

  it("renews a web session with the token's business and keeps the refresh token when none is given", async () => {
    const { ctx, state, fetch } = context({ token: webToken, refreshToken: "r1", sessionType: "web" }, async () =>
      answer(200, renewed("new-access")),
    );
    await expect(renewTokens(ctx)).resolves.toBe(true);
    expect(state).toMatchObject({ token: "new-access", refreshToken: "r1" });
    const [url, init] = fetch.mock.calls[0]!;
    expect(String(url)).toMatch(/\/trpc\/auth\.refreshWebToken$/);
    expect(init?.headers).not.toHaveProperty("x-pos-terminal-id");
    expect(JSON.parse(String(init?.body))).toEqual({ json: { refreshToken: "r1", businessId: "biz-9" } });
  });

  it.each<[string, HeldTokens, () => Promise<Response>, boolean, string]>([
    [
      "a token with no refresh token",
      { token: terminalToken, refreshToken: null, sessionType: "terminal" },
      async () => answer(200, {}),
      true,
      "signed in with no refresh token held",
    ],
    [
      "a web token without a business",
      { token: terminalToken, refreshToken: "r1", sessionType: "web" },
      async () => answer(200, {}),
      true,
      "web session token carries no business",
    ],
    [
      "a refused web renewal",
      { token: webToken, refreshToken: "r1", sessionType: "web" },
      async () => answer(401, {}),
      true,
      "web renewal refused: HTTP 401",
    ],
    [
      "a web answer without a token",
      { token: webToken, refreshToken: "r1", sessionType: "web" },
      async () => answer(200, renewed("")),
      true,
      "web renewal reply had no access token",
    ],
    [
      "a till that is not paired",
      { token: terminalToken, refreshToken: "r1", sessionType: "terminal" },
      async () => answer(200, {}),
      false,
      "no terminal pairing could be read",
    ],
    [
      "a refused till renewal",
      { token: terminalToken, refreshToken: "r1", sessionType: "terminal" },
      async () => answer(503, {}),
      true,
      "renewal refused: HTTP 503",
    ],
    [
      "a till answer without a token",
      { token: terminalToken, refreshToken: "r1", sessionType: "terminal" },
      async () => answer(200, { result: {} }),
      true,
      "renewal reply had no access token",
    ],
    [
      "no answer at all",
      { token: terminalToken, refreshToken: "r1", sessionType: "terminal" },
      async () => Promise.reject(new TypeError("Failed to fetch")),
      true,
      "renewal request failed: Failed to fetch",
    ],
    [
      "an answer that is not JSON",
      { token: terminalToken, refreshToken: "r1", sessionType: "terminal" },
      async () => new Response("<html>", { status: 200 }),
      true,
      "renewal request failed: ",
    ],
  ])("fails on %s with its reason", async (_case, held, reply, paired, reason) => {
    const { ctx, state } = context(held, reply, paired);
    const failure = await renewTokens(ctx).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(RenewalFailure);
    expect((failure as Error).message.startsWith(reason)).toBe(true);
    expect(state.token).toBe(held.token);
  });

  it("adopts another tab's tokens that reach this tab only after its own renewal was refused", async () => {
    const { ctx, state } = context({ token: terminalToken, refreshToken: "r1", sessionType: "terminal" }, async () => answer(401, {}));
    const otherTab = tokenWithPayload({ sub: "acct-1", exp: secondsFrom(900_000) });
    let looks = 0;
    ctx.stored = () => (++looks < 3 ? { token: terminalToken, refreshToken: "r1" } : { token: otherTab, refreshToken: "r2" });
    await expect(renewTokens(ctx)).resolves.toBe(true);
    expect(state).toMatchObject({ token: otherTab, refreshToken: "r2" });
  });

  it("answers false without a request when nobody is signed in", async () => {
    const { ctx, fetch } = context({ token: null, refreshToken: null, sessionType: null }, async () => answer(200, {}));
    await expect(renewTokens(ctx)).resolves.toBe(false);
    expect(fetch).not.toHaveBeenCalled();
  });

  it.each([
    ["another sign-in", { refreshToken: "someone-else" }],
    ["a switch to a till session", { sessionType: "terminal" as const }],
  ])("discards a web answer that arrives after %s", async (_case, change) => {
    let ctxState: HeldTokens | null = null;
    const { ctx, state } = context({ token: webToken, refreshToken: "r1", sessionType: "web" }, async () => {
      Object.assign(ctxState!, change);
      return answer(200, renewed("late-access", "late-refresh"));
    });
    ctxState = state;
    await expect(renewTokens(ctx)).resolves.toBe(false);
    expect(state.token).toBe(webToken);
  });

  it("reads the update header of the renewal answer", async () => {
    const { useUpdateRequirement } = await import("../server/update-requirement");
    const { ctx } = context({ token: terminalToken, refreshToken: "r1", sessionType: "terminal" }, async () =>
      answer(426, {}, { "x-tivra-till-update": "minimum=9.0.0;from=2026-01-01" }),
    );
    await expect(renewTokens(ctx)).rejects.toThrow("renewal refused: HTTP 426");
    expect(useUpdateRequirement.getState()).toMatchObject({ refused: true, requirement: { minimum: "9.0.0" } });
    useUpdateRequirement.setState({ refused: false, requirement: null });
  });
});
