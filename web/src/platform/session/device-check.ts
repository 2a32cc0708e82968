// Whether this till is still paired, asked each time the signed-in frame
// mounts. A store that cannot be read is not an unpaired till: it is asked
// again a few times, then the person is told, never sent to pairing.
import { useEffect, useState } from "react";
import { loadTerminalIdentity, terminalIdentityState } from "../terminal/identity";

export const DEVICE_CHECK_TRIES = 4;
export const DEVICE_CHECK_RETRY_MS = 600;

export type DeviceCheck =
  | { state: "checking" }
  | { state: "skipped" }
  | { state: "paired" }
  | { state: "unpaired" }
  | { state: "unreadable"; error: string | null };

export interface DeviceCheckEnvironment {
  load(): Promise<unknown>;
  /** After a load that found nothing: whether that was because the store could not be read. */
  unreadable(): { unreadable: boolean; error: string | null };
  wait(ms: number): Promise<void>;
}

const defaultEnvironment: DeviceCheckEnvironment = {
  load: loadTerminalIdentity,
  unreadable: () => {
    const { unreadable, error } = terminalIdentityState();
    return { unreadable, error };
  },
  wait: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
};

export async function checkDevice(
  env: DeviceCheckEnvironment = defaultEnvironment,
): Promise<Exclude<DeviceCheck, { state: "checking" | "skipped" }>> {
  for (let attempt = 1; ; attempt++) {
    const identity = await env.load().catch(() => null);
    if (identity) return { state: "paired" };
    const { unreadable, error } = env.unreadable();
    if (!unreadable) return { state: "unpaired" };
    if (attempt >= DEVICE_CHECK_TRIES) return { state: "unreadable", error };
    await env.wait(DEVICE_CHECK_RETRY_MS);
  }
}

export function useDeviceCheck(skip: boolean): DeviceCheck {
  const [check, setCheck] = useState<DeviceCheck>(skip ? { state: "skipped" } : { state: "checking" });
  useEffect(() => {
    if (skip) {
      setCheck({ state: "skipped" });
      return undefined;
    }
    let live = true;
    void checkDevice().then((found) => live && setCheck(found));
    return () => {
      live = false;
    };
  }, [skip]);
  return check;
}
