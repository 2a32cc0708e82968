// The one holder of the till's update state for every screen: the latest
// status the till told, when a check last ended, whether the person chose
// "Later" for the ready update, and whether the till is busy. It asks for a
// check at once and every four hours. Outside the shell, or while the till
// has not answered, there is no context and the update screens stay away.
import { useQueryClient } from "@tanstack/react-query";
import { createContext, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { BUILD_ID } from "../config/build";
import { useTillSession } from "../session/till-session";
import { useUpdateRequirement } from "../server/update-requirement";
import { readTillBusy, useTillBusy } from "./till-busy";
import { shellUpdateClient, type UpdateClient } from "./update-client";
import type { InstallAnswer, RevertAnswer, TillBusy, UpdateStatus } from "./update-status";

export const CHECK_EVERY_MS = 14_400_000;

export interface UpdateContextValue {
  snapshot: UpdateStatus;
  build: string;
  lastCheckedAt: number | null;
  deferred: boolean;
  busy: TillBusy;
  check(): void;
  install(): Promise<InstallAnswer>;
  later(): void;
  openRecovery(): Promise<{ ok: boolean }>;
  revert(): Promise<RevertAnswer>;
}

const UpdateContext = createContext<UpdateContextValue | null>(null);

export function useUpdate(): UpdateContextValue | null {
  return useContext(UpdateContext);
}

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

function useFollowedStatus(client: UpdateClient | null, now: () => number) {
  const [followed, setFollowed] = useState<Followed>({ snapshot: null, lastCheckedAt: null, deferred: false });
  const clock = useRef(now);
  clock.current = now;
  useEffect(() => {
    if (!client) return undefined;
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

function useAutoCheck(client: UpdateClient | null, enabled: boolean) {
  useEffect(() => {
    if (!client || !enabled) return undefined;
    const check = () => void client.start().catch(ignore);
    check();
    const timer = setInterval(check, CHECK_EVERY_MS);
    return () => clearInterval(timer);
  }, [client, enabled]);
}

export function UpdateProvider({
  client: given,
  autoCheck = true,
  now = Date.now,
  children,
}: {
  /** The shell's client by default; null says there is none. */
  client?: UpdateClient | null;
  autoCheck?: boolean;
  now?: () => number;
  children: ReactNode;
}) {
  const [client] = useState(() => (given === undefined ? shellUpdateClient() : given));
  const queryClient = useQueryClient();
  const [followed, setFollowed] = useFollowedStatus(client, now);
  useAutoCheck(client, autoCheck);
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
    if (!client || !snapshot) return null;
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
      revert: () => client.revert({ confirmed: true, minimumVersion: useUpdateRequirement.getState().requirement?.minimum ?? null }),
    };
  }, [client, snapshot, lastCheckedAt, deferred, saleOpen, paymentOpen, queryClient, setFollowed]);
  return <UpdateContext.Provider value={value}>{children}</UpdateContext.Provider>;
}
