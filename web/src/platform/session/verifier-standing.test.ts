import { beforeEach, describe, expect, it, vi } from "vitest";
import { PIN_VERSION_KEY, rememberedPinVersion } from "./pin-version";
import { checkVerifierStanding, type StandingEnvironment } from "./verifier-standing";

type Standing = { active: boolean; pinVersion: number | null };

function environment(status: { userId: string; fresh: boolean } | null, standing: Standing | Error) {
  const env: StandingEnvironment = {
    status: vi.fn(async () => status),
    standing: vi.fn(async () => {
      if (standing instanceof Error) throw standing;
      return standing;
    }),
    clear: vi.fn(async () => null),
  };
  return env;
}

const remember = (userId: string, pinVersion: number) =>
  window.localStorage.setItem(PIN_VERSION_KEY, JSON.stringify({ userId, pinVersion }));

describe("the recovery verifier's standing", () => {
  beforeEach(() => window.localStorage.clear());

  it.each<[string, [string, number] | null, Standing, boolean, { userId: string; pinVersion: number } | null]>([
    ["an account no longer active", ["u1", 2], { active: false, pinVersion: 2 }, true, null],
    ["a PIN changed elsewhere", ["u1", 2], { active: true, pinVersion: 3 }, true, null],
    ["the same PIN", ["u1", 2], { active: true, pinVersion: 2 }, false, { userId: "u1", pinVersion: 2 }],
    ["nothing remembered yet", null, { active: true, pinVersion: 5 }, false, { userId: "u1", pinVersion: 5 }],
    ["a version remembered for another person", ["u9", 1], { active: true, pinVersion: 5 }, false, { userId: "u1", pinVersion: 5 }],
  ])("%s", async (_case, stored, standing, cleared, after) => {
    if (stored) remember(...stored);
    const env = environment({ userId: "u1", fresh: true }, standing);
    await checkVerifierStanding(env);
    expect(env.standing).toHaveBeenCalledWith("u1");
    expect(env.clear).toHaveBeenCalledTimes(cleared ? 1 : 0);
    if (cleared) expect(env.clear).toHaveBeenCalledWith("u1");
    expect(rememberedPinVersion()).toEqual(after);
  });

  it.each([
    ["no verifier is kept", null, { active: false, pinVersion: null }],
    ["the server cannot say", { userId: "u1", fresh: true }, new Error("offline")],
  ])("changes nothing when %s", async (_case, status, standing) => {
    remember("u1", 2);
    const env = environment(status, standing);
    await checkVerifierStanding(env);
    expect(env.clear).not.toHaveBeenCalled();
    expect(rememberedPinVersion()).toEqual({ userId: "u1", pinVersion: 2 });
  });
});
