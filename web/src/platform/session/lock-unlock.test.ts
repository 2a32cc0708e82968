import { beforeEach, describe, expect, it, vi } from "vitest";
import { i18n } from "../i18n";
import { ServerCallError } from "../../domain/lib/call-error";
import type { ServerClient } from "../server/client";
import type { UnlockOutcome } from "../shell/offline-unlock";
import { installFakeShell } from "../../test/fake-shell";
import { pageUnlockServices, unlockWithPin, type UnlockContext, type UnlockServices } from "./lock-unlock";
import type { useSessionStore } from "./session-store";
import { tokenWithPayload } from "./token";
import type { UnlockMessage } from "./unlock-outcome";

const NOW = Date.UTC(2026, 11, 15, 8, 0, 0);
const freshToken = tokenWithPayload({ sub: "u1", iat: Math.floor(NOW / 1000) - 3600 });
const context = (change: Partial<UnlockContext> = {}): UnlockContext => ({
  userId: "u1",
  email: "ana@demo.test",
  onList: true,
  online: false,
  desktop: true,
  token: freshToken,
  now: () => NOW,
  ...change,
});

const words = (message: UnlockMessage | null) =>
  message === null ? null : "text" in message ? message.text : i18n.t(message.key, { ns: "auth", ...message.values });

const SIGNED_IN = { accessToken: "a", refreshToken: "r", user: { id: "u1" }, permissions: [] } as never;

function services(change: Partial<UnlockServices> = {}): UnlockServices & { unlock: ReturnType<typeof vi.fn> } {
  return {
    // Only the offline check is the page's own here; every other service is a stand-in.
    ...pageUnlockServices({ server: {} as ServerClient, session: {} as typeof useSessionStore }),
    pinLogin: vi.fn(async () => SIGNED_IN),
    pinLoginByEmail: vi.fn(async () => SIGNED_IN),
    signedIn: vi.fn(async () => {}),
    unlock: vi.fn(),
    ...change,
  } as UnlockServices & { unlock: ReturnType<typeof vi.fn> };
}

describe("unlocking offline through the till's PIN check", () => {
  it.each<[string, UnlockOutcome, string | null]>([
    ["the right PIN", { outcome: "unlocked" }, null],
    [
      "a wrong PIN with tries left",
      { outcome: "wrong", attemptsBeforeWait: 3, lockedUntilMs: 0 },
      "Wrong PIN. 3 more tries before you have to wait.",
    ],
    [
      "a wrong PIN with one try left",
      { outcome: "wrong", attemptsBeforeWait: 1, lockedUntilMs: 0 },
      "Wrong PIN. 1 more try before you have to wait.",
    ],
    [
      "a wrong PIN that starts a wait",
      { outcome: "wrong", attemptsBeforeWait: 0, lockedUntilMs: NOW + 61_200 },
      "Too many wrong PINs. Try again in 1:02.",
    ],
    ["a PIN during the wait", { outcome: "lockedOut", lockedUntilMs: NOW + 200 }, "Too many wrong PINs. Try again in 0:01."],
    ["a wait that just ended", { outcome: "lockedOut", lockedUntilMs: NOW - 5000 }, "Too many wrong PINs. Try again in 0:01."],
    ["a wiped verifier", { outcome: "wiped" }, "Too many wrong PINs. This till now unlocks only when the connection is back."],
    [
      "an expired verifier",
      { outcome: "unavailable", reason: "expired" },
      "This till last checked your PIN online more than 24 hours ago. It unlocks when the connection is back.",
    ],
    [
      "no verifier",
      { outcome: "unavailable", reason: "noVerifier" },
      "This till cannot check your PIN offline. It unlocks when the connection is back.",
    ],
    [
      "someone else's verifier",
      { outcome: "unavailable", reason: "otherUser" },
      "This till cannot check your PIN offline. It unlocks when the connection is back.",
    ],
    [
      "an answer this page does not know",
      { outcome: "maybe" } as never,
      "This till cannot check your PIN offline. It unlocks when the connection is back.",
    ],
  ])("%s", async (_case, outcome, text) => {
    const shell = installFakeShell({ answers: { offline_unlock_verify: () => outcome } });
    const used = services();
    expect(words(await unlockWithPin(context(), "4821", used))).toBe(text);
    expect(shell.calls).toEqual([{ cmd: "offline_unlock_verify", args: { userId: "u1", pin: "4821" } }]);
    expect(used.unlock).toHaveBeenCalledTimes(text === null ? 1 : 0);
    expect(used.pinLogin).not.toHaveBeenCalled();
  });

  it.each([
    ["issued more than a day ago", tokenWithPayload({ sub: "u1", iat: Math.floor(NOW / 1000) - 25 * 3600 })],
    ["without an issue time", tokenWithPayload({ sub: "u1" })],
  ])("does not ask the till at all for a token %s", async (_case, token) => {
    const shell = installFakeShell({ answers: { offline_unlock_verify: () => ({ outcome: "unlocked" }) } });
    const used = services();
    expect(words(await unlockWithPin(context({ token }), "4821", used))).toMatch(/more than 24 hours ago/);
    expect(shell.calls).toEqual([]);
    expect(used.unlock).not.toHaveBeenCalled();
  });

  it("stays locked when the till's check itself fails", async () => {
    installFakeShell({ answers: { offline_unlock_verify: () => Promise.reject("credential store unavailable") } });
    const used = services();
    expect(words(await unlockWithPin(context(), "4821", used))).toMatch(/cannot check your PIN offline/);
    expect(used.unlock).not.toHaveBeenCalled();
  });
});

describe("unlocking online", () => {
  const noAnswer = new ServerCallError("The server could not be reached.", { transport: true });
  const refused = (code: string, message = "Invalid PIN") => new ServerCallError(message, { data: { code } });

  beforeEach(() => {
    installFakeShell({ answers: { offline_unlock_verify: () => ({ outcome: "unlocked" }) } });
  });

  it("signs the person in again with the PIN and unlocks", async () => {
    const used = services();
    expect(await unlockWithPin(context({ online: true }), "4821", used)).toBeNull();
    expect(used.pinLogin).toHaveBeenCalledWith("u1", "4821");
    expect(used.signedIn).toHaveBeenCalledWith(SIGNED_IN, "4821");
    expect(used.unlock).toHaveBeenCalledOnce();
  });

  it.each<[string, Partial<UnlockContext>, Partial<UnlockServices>, string | null, boolean]>([
    [
      "a request with no answer in the till falls back to the offline check",
      {},
      { pinLogin: async () => Promise.reject(noAnswer) },
      null,
      true,
    ],
    [
      "a request with no answer in a browser shows the failure",
      { desktop: false },
      { pinLogin: async () => Promise.reject(noAnswer) },
      "The server could not be reached.",
      false,
    ],
    ["a refusal shows the server's words", {}, { pinLogin: async () => Promise.reject(refused("UNAUTHORIZED")) }, "Invalid PIN", false],
    [
      "too many tries by e-mail",
      { onList: false },
      { pinLoginByEmail: async () => Promise.reject(refused("TOO_MANY_REQUESTS")) },
      "Too many attempts. Try again later, or sign in with your password.",
      false,
    ],
    [
      "a refusal by e-mail",
      { onList: false },
      { pinLoginByEmail: async () => Promise.reject(refused("UNAUTHORIZED")) },
      "That email and PIN did not sign you in.",
      false,
    ],
  ])("%s", async (_case, change, override, text, unlocked) => {
    const used = services(override);
    expect(words(await unlockWithPin(context({ online: true, ...change }), "4821", used))).toBe(text);
    expect(used.unlock).toHaveBeenCalledTimes(unlocked ? 1 : 0);
  });

  it("asks by e-mail for a person who is not on the till's list", async () => {
    const used = services();
    await unlockWithPin(context({ online: true, onList: false }), "4821", used);
    expect(used.pinLoginByEmail).toHaveBeenCalledWith("ana@demo.test", "4821");
    expect(used.pinLogin).not.toHaveBeenCalled();
  });
});
