// What the update provider holds, worked out: the latest status the till
// told, when a check last ended, whether the person chose "Later" for the
// ready update, and whether the till is busy; and the check at once and
// every four hours. Loaded only where there is a till to follow.
import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useMemo, useRef, useState } from "react";
import { BUILD_ID } from "../../platform/config/build";
import { useTillSession } from "../../platform/session/till-session";
import { requiredMinimum } from "../../platform/server/update-requirement";
import { readTillBusy, useTillBusy } from "../../platform/session/till-busy";
import type { UpdateClient } from "./update-client";
import type { UpdateContextValue } from "./update-context";
import type { UpdateStatus } from "../../domain/update/update-status";

export const CHECK_EVERY_MS = 14_400_000;

interface Followed {
  snapshot: UpdateStatus | null;
  lastCheckedAt: number | null;
  deferred: boolean;
}

/** What one status received changes; the rules of the provider, kept apart from React. */
export function followStatus(known: Followed, next: UpdateStatus, now: number): Followed {
  const before = known.snapshot?.state.kind;
  return {
    snapshot: next,
    lastCheckedAt: before === "checking" && next.state.kind !== "checking" ? now : known.lastCheckedAt,
    deferred: next.state.kind === "ready" && before !== undefined && before !== "ready" ? false : known.deferred,
  };
}

const ignore = () => {};

function useFollowedStatus(client: UpdateClient, now: () => number) {
  const [followed, setFollowed] = useState<Followed>({ snapshot: null, lastCheckedAt: null, deferred: false });
  const clock = useRef(now);
  clock.current = now;
  useEffect(() => {
    let live = true;
    let stop: (() => void) | null = null;
    client
      .subscribe((status) => {
        if (live) setFollowed((known) => followStatus(known, status, clock.current()));
      })
      .then(
        (unsubscribe) => (live ? (stop = unsubscribe) : unsubscribe()),
        // Without a first status the screens behave as in a browser.
        ignore,
      );
    return () => {
      live = false;
      stop?.();
    };
  }, [client]);
  return [followed, setFollowed] as const;
}

function useAutoCheck(client: UpdateClient, enabled: boolean) {
  useEffect(() => {
    if (!enabled) return undefined;
    const check = () => void client.start().catch(ignore);
    check();
    const timer = setInterval(check, CHECK_EVERY_MS);
    return () => clearInterval(timer);
  }, [client, enabled]);
}

/** Publishes the context's value through `onValue`; null until the first status has arrived. */
export function UpdateFollower({
  client,
  autoCheck,
  now,
  onValue,
}: {
  client: UpdateClient;
  autoCheck: boolean;
  now: () => number;
  onValue: (value: UpdateContextValue | null) => void;
}) {
  const queryClient = useQueryClient();
  const [followed, setFollowed] = useFollowedStatus(client, now);
  // The first check waits for the first status: a check that ended before the page listened would leave "Last checked" empty.
  useAutoCheck(client, autoCheck && followed.snapshot !== null);
  const busy = useTillBusy();
  const shiftId = useTillSession((state) => state.shiftId);
  const hadShift = useRef(shiftId !== null);
  useEffect(() => {
    // A closed shift asks again about an update put off during it.
    if (hadShift.current && shiftId === null) setFollowed((known) => ({ ...known, deferred: false }));
    hadShift.current = shiftId !== null;
  }, [shiftId, setFollowed]);

  const { snapshot, lastCheckedAt, deferred } = followed;
  const { saleOpen, paymentOpen } = busy;
  const value = useMemo<UpdateContextValue | null>(() => {
    if (!snapshot) return null;
    return {
      snapshot,
      build: BUILD_ID,
      lastCheckedAt,
      deferred,
      busy: { saleOpen, paymentOpen },
      check: () => void client.start().catch(ignore),
      install: () => {
        setFollowed((known) => ({ ...known, deferred: false }));
        return client.installNow(readTillBusy(queryClient));
      },
      later: () => {
        setFollowed((known) => ({ ...known, deferred: true }));
        void client.later().catch(ignore);
      },
      openRecovery: () => client.openRecovery(),
      revert: () => client.revert({ confirmed: true, minimumVersion: requiredMinimum() }),
    };
  }, [client, snapshot, lastCheckedAt, deferred, saleOpen, paymentOpen, queryClient, setFollowed]);
  useEffect(() => onValue(value), [onValue, value]);
  useEffect(() => () => onValue(null), [onValue]);
  return null;
}
