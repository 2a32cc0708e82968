// The PIN freshness lock: a person with a PIN whose recovery verifier on this
// till is missing or stale enters the PIN online once, which renews it. The
// lock lasts until that check or a restart; when the connection drops it is
// lifted (the PIN could not be checked online), but only this lock: a
// person's own lock stays until their PIN is checked.
import { useEffect } from "react";
import { useConnectivity } from "../server/use-connectivity";
import { recoveryVerifierStatus } from "../shell/offline-unlock";
import { isDesktop } from "../shell/platform";
import { usePage } from "./page-objects";
import { paymentIsOpen, saleIsOpen, useQueryCache } from "./till-activity";
import { queueVerifierWork } from "./verifier-queue";

// People asked since the connection last came back.
const asked = new Set<string>();

export function usePinFreshnessLock(): void {
  const online = useConnectivity().status !== "disconnected";
  const { session } = usePage();
  const userId = session((state) => state.user?.id ?? null);
  const hasPin = session((state) => state.user?.hasPin === true);
  const isLocked = session((state) => state.isLocked);
  const lockKind = session((state) => state.lockKind);
  const queryCache = useQueryCache();

  useEffect(() => {
    if (online) return;
    asked.clear();
    if (lockKind === "untilRestart") session.getState().unlockScreen();
  }, [online, lockKind, session]);

  useEffect(() => {
    if (!isDesktop() || !online || !userId || !hasPin || isLocked || saleIsOpen(queryCache) || paymentIsOpen()) return undefined;
    if (asked.has(userId)) return undefined;
    asked.add(userId);
    let live = true;
    // Behind the PIN-store calls already sent: a PIN sign-in keeps a fresh verifier just as this check begins.
    queueVerifierWork(() => recoveryVerifierStatus())
      .then((status) => {
        const now = session.getState();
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
  }, [online, userId, hasPin, isLocked, session, queryCache]);
}

export function forgetPinFreshnessChecks(): void {
  asked.clear();
}
