// Keeps the recovery tool's PIN verifier honest: when the server says its
// person left the business or changed their PIN elsewhere, the till forgets
// that verifier, so an old PIN cannot restore or revert this till.
import { useEffect } from "react";
import type { ServerClient } from "../server/client";
import { useConnectivity } from "../server/use-connectivity";
import { clearRecoveryVerifier, recoveryVerifierStatus } from "../shell/offline-unlock";
import { isDesktop } from "../shell/platform";
import { forgetPinVersion, rememberedPinVersion, rememberPinVersion } from "./pin-version";
import { usePage } from "./page-objects";
import { queueVerifierWork } from "./verifier-queue";

export const STANDING_EVERY_MS = 4 * 60 * 60 * 1000;

export interface StandingEnvironment {
  status: typeof recoveryVerifierStatus;
  standing(accountId: string): Promise<{ active: boolean; pinVersion: number | null }>;
  clear(userId: string): Promise<unknown>;
}

/** The till's own verifier, and the server's word on its person. */
export const pageStandingEnvironment = (server: ServerClient): StandingEnvironment => ({
  status: recoveryVerifierStatus,
  standing: (accountId) => server.auth.posTerminalVerifierStanding.query({ accountId }),
  clear: (userId) => queueVerifierWork(() => clearRecoveryVerifier(userId)),
});

/** One look at the verifier's standing. Any failure simply ends the look. */
export async function checkVerifierStanding(env: StandingEnvironment): Promise<void> {
  const verifier = await env.status().catch(() => null);
  if (!verifier) return;
  let standing: { active: boolean; pinVersion: number | null };
  try {
    standing = await env.standing(verifier.userId);
  } catch {
    return;
  }
  const remembered = rememberedPinVersion();
  const samePerson = remembered?.userId === verifier.userId;
  if (!standing.active || (samePerson && standing.pinVersion !== remembered.pinVersion)) {
    try {
      await env.clear(verifier.userId);
    } catch {
      // Tried again at the next look.
      return;
    }
    forgetPinVersion();
    return;
  }
  if (!samePerson && standing.pinVersion !== null) {
    rememberPinVersion({ userId: verifier.userId, pinVersion: standing.pinVersion });
  }
}

/** Mounted at the root of the page; only the desktop shell keeps a recovery verifier. */
export function VerifierStandingWatch() {
  const reachable = useConnectivity().status !== "disconnected";
  const { server, session } = usePage();
  const userId = session((state) => state.user?.id ?? null);
  const active = isDesktop() && reachable;
  useEffect(() => {
    if (!active) return undefined;
    const env = pageStandingEnvironment(server);
    void checkVerifierStanding(env);
    const timer = setInterval(() => void checkVerifierStanding(env), STANDING_EVERY_MS);
    return () => clearInterval(timer);
  }, [active, userId, server]);
  return null;
}

export const verifierStandingWatch = VerifierStandingWatch;
