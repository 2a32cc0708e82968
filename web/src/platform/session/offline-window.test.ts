import { describe, expect, it } from "vitest";
import { mayRestoreOffline, type OfflineRestoreInput } from "./offline-window";
import { tokenWithPayload } from "./token";

const NOW = Date.UTC(2026, 11, 15, 8, 0, 0);
const HOUR = 3_600_000;
const issued = (msAgo: number) => tokenWithPayload({ sub: "u1", iat: Math.floor((NOW - msAgo) / 1000) });

const till: OfflineRestoreInput = { sessionType: "terminal", hasUser: true, status: "disconnected", token: issued(23 * HOUR), now: NOW };

describe("the offline restore window", () => {
  it.each<[string, Partial<OfflineRestoreInput>, boolean]>([
    ["a till offline with a token issued 23 hours ago", {}, true],
    ["a token issued 25 hours ago", { token: issued(25 * HOUR) }, false],
    ["a token issued exactly 24 hours ago", { token: issued(24 * HOUR) }, false],
    ["a token issued 14 minutes ahead of this clock", { token: issued(-14 * 60_000) }, true],
    ["a token issued 16 minutes ahead of this clock", { token: issued(-16 * 60_000) }, false],
    ["a token without an issue time", { token: tokenWithPayload({ sub: "u1" }) }, false],
    ["a session stored before kinds were kept", { sessionType: null }, true],
    ["a web session", { sessionType: "web" }, false],
    ["no stored user", { hasUser: false }, false],
    ["a slow but reachable server", { status: "slow" }, false],
    ["a connected server", { status: "connected" }, false],
  ])("%s: %s", (_case, change, allowed) => {
    expect(mayRestoreOffline({ ...till, ...change })).toBe(allowed);
  });
});
