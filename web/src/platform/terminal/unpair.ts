// Ending a pairing: the deliberate unpair, the decision taken when the server
// says it does not know this terminal, and giving a fresh pairing back.
import { isDesktop } from "../shell/platform";
import { pairingClient } from "../server/pairing-client";
import { offlineStore } from "../../domain/offline/store";
import { clearTerminalIdentity, saveTerminalIdentity, terminalIdentityStore, type TerminalIdentity } from "./identity";
import { recordTerminalEvent } from "./events";
import { terminalHeaders } from "./identity-record";
import { openAfresh } from "./reload";

export const PAIR_PATH = "/pair";

/** Forgets the pairing and the caches, keeps the outbox, and opens the pairing screen afresh. */
export async function unpairAndRestart(reason: string): Promise<void> {
  // Written first, so that the reason survives the reload.
  await recordTerminalEvent("unpaired", reason);
  await clearTerminalIdentity().catch(() => undefined);
  // The reload below drops the in-memory catalogue index with the page.
  await offlineStore()
    .then((store) => store.clearCatalog())
    .catch(() => undefined);
  if (!window.location.pathname.startsWith(PAIR_PATH)) openAfresh(PAIR_PATH);
}

function originOf(url: string | null | undefined): string | null {
  if (!url) return null;
  try {
    const origin = new URL(url, window.location.href).origin;
    return origin === "null" ? null : origin;
  } catch {
    return null;
  }
}

/**
 * The server did not recognise this terminal. A till pointed at another
 * server than the one it was paired against keeps its pairing: that server
 * cannot know it, and unpairing would strand the till.
 */
export async function unpairDecision(reason: string, requestUrl: string): Promise<void> {
  if (!isDesktop()) return;
  const stored = await terminalIdentityStore.load().catch(() => null);
  const paired = originOf(stored?.pairedServerUrl);
  const requested = originOf(requestUrl);
  if (paired && requested && paired !== requested) {
    const text =
      `this device is paired to ${paired} but is pointed at ${requested}. The pairing has been KEPT. ` +
      `Point the app back at ${paired}, or unpair deliberately from the profile screen to pair it here.`;
    await recordTerminalEvent("rejected_elsewhere", text);
    console.warn(`[terminal] refusing to unpair — ${text}`);
    return;
  }
  console.warn(`[terminal] unpairing — ${reason}`);
  await unpairAndRestart(reason);
}

/** Notes the server of the first answer when the pairing does not name one yet. */
export async function rememberPairedServer(identity: TerminalIdentity, answerUrl: string): Promise<void> {
  const origin = originOf(answerUrl);
  if (!origin) return;
  try {
    const stored = await terminalIdentityStore.load();
    if (!stored || stored.terminalId !== identity.terminalId || stored.pairedServerUrl) return;
    await saveTerminalIdentity({ ...stored, pairedServerUrl: origin });
  } catch {
    // Next answer tries again.
  }
}

/** Tells the server to forget a pairing this till will not keep; any failure is ignored. */
export async function giveBackPairing(identity: { terminalId: string; terminalSecret: string }): Promise<void> {
  try {
    await pairingClient(terminalHeaders(identity)).pos.terminals.unpairSelf.mutate();
  } catch {
    // The code expires on the server by itself.
  }
}
