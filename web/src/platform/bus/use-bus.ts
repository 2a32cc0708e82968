// The bus from a component: a mounted screen's handler, and whether a screen
// is registered for a message, followed as handlers come and go.
import { useCallback, useEffect, useRef, useSyncExternalStore } from "react";
import { bus, type BusHandler, type BusName } from "./bus";

/** Registers while the component is mounted; the handler may change between renders without losing its place. */
export function useBusHandler<N extends BusName>(name: N, handler: BusHandler<N>, { enabled = true } = {}): void {
  const latest = useRef(handler);
  useEffect(() => {
    latest.current = handler;
  });
  useEffect(() => {
    if (!enabled) return undefined;
    return bus.register(name, (payload) => latest.current(payload));
  }, [name, enabled]);
}

export function useBusHas(name: BusName): boolean {
  const subscribe = useCallback((changed: () => void) => bus.watch(changed), []);
  return useSyncExternalStore(subscribe, () => bus.has(name));
}
