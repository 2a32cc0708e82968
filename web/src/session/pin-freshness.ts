// The PIN freshness lock: a person with a PIN whose recovery verifier on this
// till is missing or stale enters the PIN online once, which renews it. The
// lock lasts until that check or a restart; when the connection drops it is
// lifted (the PIN could not be checked online), but only this lock: a
// person's own lock stays until their PIN is checked.
import { useEffect } from "react";
import { useConnectivity } from "../server/use-connectivity";
import { recoveryVerifierStatus } from "../shell/offline-unlock";
import { isDesktop } from "../shell/platform";
import { useSessionStore } from "./session-store";
import { saleOrPaymentOpen } from "./till-activity";
import { queueVerifierWork } from "./verifier-queue";

// People asked since the connection last came back.
const asked = new Set<string>();

export function usePinFreshnessLock(): void {
  const online = useConnectivity().status !== "disconnected";
  const userId = useSessionStore((state) => state.user?.id ?? null);
  const hasPin = useSessionStore((state) => state.user?.hasPin === true);
  const isLocked = useSessionStore((state) => state.isLocked);
  const lockKind = useSessionStore((state) => state.lockKind);

  useEffect(() => {
    if (online) return;
    asked.clear();
    if (lockKind === "untilRestart") useSessionStore.getState().unlockScreen();
  }, [online, lockKind]);

  useEffect(() => {
    if (!isDesktop() || !online || !userId || !hasPin || isLocked || saleOrPaymentOpen()) return undefined;
    if (asked.has(userId)) return undefined;
    asked.add(userId);
    let live = true;
    // Behind the PIN-store calls already sent: a PIN sign-in keeps a fresh verifier just as this check begins.
    queueVerifierWork(() => recoveryVerifierStatus())
      .then((status) => {
        const now = useSessionStore.getState();
        if (!live || now.user?.id !== userId || now.isLocked) return;
        if (status && status.userId === userId && status.fresh) return;
        now.lockScreenUntilRestart();
      })
      .catch(() => {
        // Not known: no lock on a guess.
      });
    return () => {
      live = false;
    };
  }, [online, userId, hasPin, isLocked]);
}

export function forgetPinFreshnessChecks(): void {
  asked.clear();
}
