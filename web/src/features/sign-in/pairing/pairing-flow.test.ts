import { describe, expect, it, vi } from "vitest";
import { ServerCallError } from "../../../domain/lib/call-error";
import { pairWithCode, resumePairing, type PairingDeps, type PairingOutcome } from "./pairing-flow";
import { pendingRedemptionStore } from "./pending-redemption";

const paired = {
  terminalId: "term_1",
  terminalSecret: "secret_1",
  businessId: "biz_new",
  businessName: "Demo Market",
  registerId: "reg_front" as string | null,
};

function fakeDeps(overrides: Partial<PairingDeps> = {}) {
  const deps = {
    redeem: vi.fn(async () => ({ ...paired })),
    countForeignUnsent: vi.fn(async () => 0),
    countUnsentOnOtherRegisters: vi.fn(async () => 0),
    setAsideForeignUnsent: vi.fn(async () => 3),
    restoreSetAside: vi.fn(async () => 0),
    save: vi.fn(async () => undefined),
    giveBack: vi.fn(async () => undefined),
    pending: pendingRedemptionStore(window.sessionStorage),
    serverBaseUrl: "http://127.0.0.1:8787",
    ...overrides,
  };
  return deps;
}

const refusal = (outcome: PairingOutcome) => (outcome.kind === "refused" ? outcome.message.key : outcome.kind);

describe("pairing a device", () => {
  it("sends the normalised code and saves the identity with the server it was paired against", async () => {
    const deps = fakeDeps();
    expect(await pairWithCode(" demx-k7q2 ", deps)).toEqual({ kind: "paired" });
    expect(deps.redeem).toHaveBeenCalledWith("DEMXK7Q2");
    expect(deps.restoreSetAside).toHaveBeenCalledWith("biz_new");
    expect(deps.save).toHaveBeenCalledWith({ ...paired, pairedServerUrl: "http://127.0.0.1:8787" });
    expect(deps.giveBack).not.toHaveBeenCalled();
  });

  it.each([
    ["ABC-DEFG", "pairing.errors.codeLength"],
    ["ABCD-EFG0", "pairing.errors.codeAlphabet"],
  ])("refuses %s before sending anything", async (code, key) => {
    const deps = fakeDeps();
    expect(refusal(await pairWithCode(code, deps))).toBe(key);
    expect(deps.redeem).not.toHaveBeenCalled();
  });

  it.each([
    ["no answer", new ServerCallError("The server could not be reached.", { transport: true }), "pairing.errors.unreachable"],
    ["too many tries", new ServerCallError("Too many", { data: { code: "TOO_MANY_REQUESTS" } }), "pairing.errors.tooManyAttempts"],
    ["a bad code", new ServerCallError("Pairing code expired", { data: { code: "BAD_REQUEST" } }), "pairing.errors.codeInvalid"],
    ["anything else", new ServerCallError("Boom", { data: { code: "INTERNAL_SERVER_ERROR" } }), "pairing.errors.failed"],
  ])("explains a redemption that failed with %s", async (_case, error, key) => {
    const deps = fakeDeps({ redeem: vi.fn(async () => Promise.reject(error)) });
    const outcome = await pairWithCode("DEMXK7Q2", deps);
    expect(refusal(outcome)).toBe(key);
    if (key === "pairing.errors.unreachable" && outcome.kind === "refused")
      expect(outcome.message.values).toEqual({ url: "http://127.0.0.1:8787" });
    expect(deps.save).not.toHaveBeenCalled();
  });

  it("asks about another business's unsent sales; keeping them sets them aside and pairs", async () => {
    const deps = fakeDeps({ countForeignUnsent: vi.fn(async () => 3) });
    const asked = await pairWithCode("DEMXK7Q2", deps);
    expect(asked).toMatchObject({ kind: "askStranded", count: 3, businessName: "Demo Market" });
    expect(deps.save).not.toHaveBeenCalled();
    if (asked.kind !== "askStranded") throw new Error("no prompt");
    expect(await asked.keep()).toEqual({ kind: "paired" });
    expect(deps.setAsideForeignUnsent).toHaveBeenCalledWith("biz_new");
    expect(deps.save).toHaveBeenCalledOnce();
  });

  it("keeps a redeemed pairing in the tab until it is saved, so that a reload can finish it", async () => {
    const deps = fakeDeps({ countForeignUnsent: vi.fn(async () => 3) });
    const asked = await pairWithCode("DEMXK7Q2", deps);
    expect(deps.pending.read()).toEqual(paired);
    // The page reloads while the operator reads the prompt: the same question comes back.
    const again = await resumePairing(deps.pending.read()!, deps);
    expect(again).toMatchObject({ kind: "askStranded", count: 3 });
    if (asked.kind !== "askStranded" || again.kind !== "askStranded") throw new Error("no prompt");
    expect(await again.keep()).toEqual({ kind: "paired" });
    expect(deps.redeem).toHaveBeenCalledOnce();
    expect(deps.pending.read()).toBeNull();
  });

  it("forgets a pending pairing once it is given back", async () => {
    const deps = fakeDeps({ countForeignUnsent: vi.fn(async () => 2) });
    const asked = await pairWithCode("DEMXK7Q2", deps);
    if (asked.kind !== "askStranded") throw new Error("no prompt");
    await asked.stop();
    expect(deps.pending.read()).toBeNull();
  });

  it("stopping at the stranded-sales prompt gives the new pairing back and saves nothing", async () => {
    const deps = fakeDeps({ countForeignUnsent: vi.fn(async () => 2) });
    const asked = await pairWithCode("DEMXK7Q2", deps);
    if (asked.kind !== "askStranded") throw new Error("no prompt");
    expect(refusal(await asked.stop())).toBe("pairing.errors.notPaired");
    expect(deps.giveBack).toHaveBeenCalledWith(expect.objectContaining({ terminalId: "term_1", terminalSecret: "secret_1" }));
    expect(deps.setAsideForeignUnsent).not.toHaveBeenCalled();
    expect(deps.save).not.toHaveBeenCalled();
  });

  it.each([
    ["the other businesses' sales", { countForeignUnsent: vi.fn(async () => Promise.reject(new Error("Could not read"))) }],
    ["this business's other registers", { countUnsentOnOtherRegisters: vi.fn(async () => Promise.reject(new Error("locked"))) }],
  ])("unreadable storage while counting %s gives the pairing back", async (_case, overrides) => {
    const deps = fakeDeps(overrides);
    expect(refusal(await pairWithCode("DEMXK7Q2", deps))).toBe("pairing.errors.storageUnreadable");
    expect(deps.giveBack).toHaveBeenCalledOnce();
    expect(deps.save).not.toHaveBeenCalled();
  });

  it("a failure to set the sales aside stops the pairing and gives it back", async () => {
    const deps = fakeDeps({
      countForeignUnsent: vi.fn(async () => 1),
      setAsideForeignUnsent: vi.fn(async () => Promise.reject(new Error("disk"))),
    });
    const asked = await pairWithCode("DEMXK7Q2", deps);
    if (asked.kind !== "askStranded") throw new Error("no prompt");
    expect(refusal(await asked.keep())).toBe("pairing.errors.storageUnreadable");
    expect(deps.giveBack).toHaveBeenCalledOnce();
    expect(deps.save).not.toHaveBeenCalled();
  });

  it("asks before pairing over unsent rows of another register, and pairs when told to", async () => {
    const deps = fakeDeps({ countUnsentOnOtherRegisters: vi.fn(async () => 4) });
    const asked = await pairWithCode("DEMXK7Q2", deps);
    expect(asked).toMatchObject({ kind: "askOtherRegister", count: 4 });
    expect(deps.countUnsentOnOtherRegisters).toHaveBeenCalledWith("biz_new", "reg_front");
    if (asked.kind !== "askOtherRegister") throw new Error("no prompt");
    expect(await asked.pairAnyway()).toEqual({ kind: "paired" });
    expect(deps.save).toHaveBeenCalledOnce();
  });

  it("a code without a register skips the other-register count", async () => {
    const deps = fakeDeps({ redeem: vi.fn(async () => ({ ...paired, registerId: null })) });
    expect(await pairWithCode("DEMXK7Q2", deps)).toEqual({ kind: "paired" });
    expect(deps.countUnsentOnOtherRegisters).not.toHaveBeenCalled();
    expect(deps.save).toHaveBeenCalledWith(expect.objectContaining({ registerId: null }));
  });

  it("pairs although the set-aside sales could not be restored, but not when the identity could not be saved", async () => {
    const restoreFails = fakeDeps({ restoreSetAside: vi.fn(async () => Promise.reject(new Error("busy"))) });
    expect(await pairWithCode("DEMXK7Q2", restoreFails)).toEqual({ kind: "paired" });

    const saveFails = fakeDeps({ save: vi.fn(async () => Promise.reject(new Error("disk full"))) });
    expect(refusal(await pairWithCode("DEMXK7Q2", saveFails))).toBe("pairing.errors.notSaved");
    expect(saveFails.giveBack).toHaveBeenCalledOnce();
  });
});
