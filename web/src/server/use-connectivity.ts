// The connectivity state for components; subscribing keeps the monitor running.
import { useSyncExternalStore } from "react";
import { getConnectivity, subscribeConnectivity, type ConnectivityState } from "./connectivity";

// One function for every render: a new one would make React unsubscribe and
// subscribe again, and each first subscriber starts a probe.
const subscribe = (onChange: () => void) => subscribeConnectivity(() => onChange());

export function useConnectivity(): ConnectivityState {
  return useSyncExternalStore(subscribe, getConnectivity, getConnectivity);
}
