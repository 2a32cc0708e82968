// What happens behind the pairing screen once a code is submitted: the code
// is checked and redeemed, the unsent sales of an earlier pairing are looked
// at (asking the operator where they must choose), and the identity is saved.
import type { PairedTerminal } from "../../../../../contract/server";
import { toServerCallError } from "../../../domain/lib/call-error";
import type { TerminalIdentity } from "../../../platform/terminal/identity";
import { normalizePairingCode, pairingCodeProblem } from "../../../platform/terminal/pairing-code";
import type { PendingRedemptionStore } from "./pending-redemption";

/** A text of the "auth" dictionary with its values. */
export interface Message {
  key: string;
  values?: Record<string, string | number>;
}

export interface PairingDeps {
  redeem(code: string): Promise<PairedTerminal>;
  countForeignUnsent(businessId: string): Promise<number>;
  countUnsentOnOtherRegisters(businessId: string, registerId: string): Promise<number>;
  setAsideForeignUnsent(businessId: string): Promise<unknown>;
  restoreSetAside(businessId: string): Promise<unknown>;
  save(identity: TerminalIdentity): Promise<void>;
  giveBack(terminal: { terminalId: string; terminalSecret: string }): Promise<void>;
  /** Where a redeemed pairing waits until it is saved or given back. */
  pending: PendingRedemptionStore;
  serverBaseUrl: string;
}

export type PairingOutcome =
  | { kind: "paired" }
  | { kind: "refused"; message: Message }
  | { kind: "askStranded"; count: number; businessName: string; keep(): Promise<PairingOutcome>; stop(): Promise<PairingOutcome> }
  | { kind: "askOtherRegister"; count: number; pairAnyway(): Promise<PairingOutcome> };

const refused = (key: string, values?: Message["values"]): PairingOutcome => ({ kind: "refused", message: { key, values } });
const STORAGE_UNREADABLE = "pairing.errors.storageUnreadable";

export function redeemFailure(error: unknown, serverBaseUrl: string): Message {
  const failure = toServerCallError(error);
  if (failure.transport) return { key: "pairing.errors.unreachable", values: { url: serverBaseUrl } };
  if (failure.data?.code === "TOO_MANY_REQUESTS") return { key: "pairing.errors.tooManyAttempts" };
  if (failure.data?.code === "BAD_REQUEST") return { key: "pairing.errors.codeInvalid" };
  return { key: "pairing.errors.failed" };
}

/** Checks, redeems and follows the code typed by the operator. */
export async function pairWithCode(typed: string, deps: PairingDeps): Promise<PairingOutcome> {
  const code = normalizePairingCode(typed);
  const problem = pairingCodeProblem(code);
  if (problem === "length") return refused("pairing.errors.codeLength");
  if (problem === "alphabet") return refused("pairing.errors.codeAlphabet");
  let paired: PairedTerminal;
  try {
    paired = await deps.redeem(code);
  } catch (error) {
    const message = redeemFailure(error, deps.serverBaseUrl);
    return refused(message.key, message.values);
  }
  deps.pending.keep(paired);
  return checkForeignSales(paired, deps);
}

/**
 * Takes up a pairing redeemed before the page was reloaded: the same
 * questions are asked again, and it ends saved or given back.
 */
export function resumePairing(paired: PairedTerminal, deps: PairingDeps): Promise<PairingOutcome> {
  return checkForeignSales(paired, deps);
}

// The server already made the terminal: whatever stops the pairing here
// hands it back so that no unused credential stays live.
async function giveBackAnd(paired: PairedTerminal, deps: PairingDeps, key: string): Promise<PairingOutcome> {
  await deps.giveBack(paired).catch(() => undefined);
  deps.pending.forget();
  return refused(key);
}

async function checkForeignSales(paired: PairedTerminal, deps: PairingDeps): Promise<PairingOutcome> {
  let count: number;
  try {
    count = await deps.countForeignUnsent(paired.businessId);
  } catch {
    return giveBackAnd(paired, deps, STORAGE_UNREADABLE);
  }
  if (count <= 0) return checkOtherRegisters(paired, deps);
  return {
    kind: "askStranded",
    count,
    businessName: paired.businessName,
    keep: async () => {
      try {
        await deps.setAsideForeignUnsent(paired.businessId);
      } catch {
        return giveBackAnd(paired, deps, STORAGE_UNREADABLE);
      }
      return checkOtherRegisters(paired, deps);
    },
    stop: () => giveBackAnd(paired, deps, "pairing.errors.notPaired"),
  };
}

async function checkOtherRegisters(paired: PairedTerminal, deps: PairingDeps): Promise<PairingOutcome> {
  if (paired.registerId) {
    let count: number;
    try {
      count = await deps.countUnsentOnOtherRegisters(paired.businessId, paired.registerId);
    } catch {
      return giveBackAnd(paired, deps, STORAGE_UNREADABLE);
    }
    if (count > 0) return { kind: "askOtherRegister", count, pairAnyway: () => finishPairing(paired, deps) };
  }
  return finishPairing(paired, deps);
}

async function finishPairing(paired: PairedTerminal, deps: PairingDeps): Promise<PairingOutcome> {
  // Sales set aside when this device left the business go back to the queue.
  await deps.restoreSetAside(paired.businessId).catch(() => undefined);
  try {
    await deps.save({
      terminalId: paired.terminalId,
      terminalSecret: paired.terminalSecret,
      businessId: paired.businessId,
      businessName: paired.businessName,
      registerId: paired.registerId ?? null,
      pairedServerUrl: deps.serverBaseUrl,
    });
  } catch {
    return giveBackAnd(paired, deps, "pairing.errors.notSaved");
  }
  deps.pending.forget();
  return { kind: "paired" };
}
