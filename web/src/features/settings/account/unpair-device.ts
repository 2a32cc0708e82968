// Unpairing this till from its account page: the server is told first (a
// person who manages tills revokes the terminal, anyone else gives back the
// pairing, and a failed revoke falls back to that), then the session ends and
// the till unpairs and restarts whatever the server answered.

export const REVOKE_REASON = "Unpaired from the device by its operator";
export const UNPAIR_REASON = "operator unpaired this device";

export interface UnpairSteps {
  canManageTerminals: boolean;
  terminalId: string;
  revoke(input: { terminalId: string; reason: string }): Promise<unknown>;
  unpairSelf(): Promise<unknown>;
  clearSession(): void;
  announce(told: "revoked" | "unpaired"): void;
  unpairAndRestart(reason: string): Promise<void>;
}

async function succeeded(call: () => Promise<unknown>): Promise<boolean> {
  try {
    await call();
    return true;
  } catch {
    return false;
  }
}

export async function unpairThisDevice(steps: UnpairSteps): Promise<void> {
  let told = steps.canManageTerminals && (await succeeded(() => steps.revoke({ terminalId: steps.terminalId, reason: REVOKE_REASON })));
  if (!told) told = await succeeded(() => steps.unpairSelf());
  steps.clearSession();
  steps.announce(told ? "revoked" : "unpaired");
  await steps.unpairAndRestart(UNPAIR_REASON);
}
