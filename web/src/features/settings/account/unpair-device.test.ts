import { describe, expect, it, vi } from "vitest";
import { unpairThisDevice, type UnpairSteps } from "./unpair-device";

function steps(over: Partial<UnpairSteps>): UnpairSteps & { order: string[] } {
  const order: string[] = [];
  const record = (name: string, fails = false) =>
    vi.fn(async () => {
      order.push(name);
      if (fails) throw new Error(`${name} refused`);
    });
  return {
    order,
    canManageTerminals: true,
    terminalId: "term_front",
    revoke: record("revoke"),
    unpairSelf: record("unpairSelf"),
    clearSession: () => order.push("clearSession"),
    announce: (told) => order.push(`announce:${told}`),
    unpairAndRestart: async (reason) => void order.push(`restart:${reason}`),
    ...over,
  };
}

describe("unpairing from the account page", () => {
  it.each([
    ["a manager's revoke", {}, ["revoke", "clearSession", "announce:revoked"]],
    [
      "a person without the permission gives the pairing back",
      { canManageTerminals: false },
      ["unpairSelf", "clearSession", "announce:revoked"],
    ],
  ])("%s", (_what, over, expected) => {
    const s = steps(over);
    return unpairThisDevice(s).then(() => {
      expect(s.order).toEqual([...expected, "restart:operator unpaired this device"]);
    });
  });

  it("falls back to giving the pairing back when the revoke fails, and unpairs even when both fail", async () => {
    const order: string[] = [];
    const failing = (name: string) => async () => {
      order.push(name);
      throw new Error("offline");
    };
    const s = steps({ revoke: failing("revoke"), unpairSelf: failing("unpairSelf") });
    s.clearSession = () => order.push("clearSession");
    s.announce = (told) => order.push(`announce:${told}`);
    s.unpairAndRestart = async () => void order.push("restart");
    await unpairThisDevice(s);
    expect(order).toEqual(["revoke", "unpairSelf", "clearSession", "announce:unpaired", "restart"]);
  });

  it("sends the operator's reason with the revoke", async () => {
    const revoke = vi.fn(async () => undefined);
    await unpairThisDevice(steps({ revoke }));
    expect(revoke).toHaveBeenCalledWith({ terminalId: "term_front", reason: "Unpaired from the device by its operator" });
  });
});
