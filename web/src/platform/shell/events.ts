// Hearing the shell's events. Components subscribe when mounted and
// unsubscribe when unmounted, often before the shell has confirmed the
// subscription: such an early unsubscribe is kept and applied the moment the
// subscription finishes, and no event reaches the handler after it.
import { useEffect, useRef } from "react";
import { shellObject } from "./shell-object";

export type ShellEventHandler = (payload: unknown) => void;

const nothing = () => {};

/** Resolves to the unsubscribe function; outside the shell it does nothing. */
export async function listenShellEvent(event: string, handler: ShellEventHandler): Promise<() => void> {
  const shell = shellObject();
  if (!shell) return nothing;
  const unlisten = await shell.listen(event, (delivered) => handler(delivered?.payload));
  return () => {
    Promise.resolve()
      .then(unlisten)
      .catch((error: unknown) => console.warn(`[shell] could not stop listening to ${event}`, error));
  };
}

/**
 * Subscribes now and answers a plain unsubscribe at once. Called before the
 * subscription finished, it is applied when it does; a subscription that
 * fails is written to the console and never delivers.
 */
export function subscribeShellEvent(event: string, handler: ShellEventHandler): () => void {
  let active = true;
  let stop: (() => void) | null = null;
  listenShellEvent(event, (payload) => {
    if (active) handler(payload);
  }).then(
    (unsubscribe) => {
      if (active) stop = unsubscribe;
      else unsubscribe();
    },
    (error: unknown) => console.warn(`[shell] could not listen to ${event}`, error),
  );
  return () => {
    if (!active) return;
    active = false;
    stop?.();
  };
}

/** Listens while the component is mounted; the latest handler is called. */
export function useShellEvent(event: string, handler: ShellEventHandler, enabled = true): void {
  const latest = useRef(handler);
  latest.current = handler;
  useEffect(() => {
    if (!enabled) return undefined;
    return subscribeShellEvent(event, (payload) => latest.current(payload));
  }, [event, enabled]);
}
