// The connectivity state for components; subscribing keeps the monitor running.
import { useSyncExternalStore } from "react";
import { getConnectivity, subscribeConnectivity, type ConnectivityState } from "./connectivity";

// One function for every render: a new one would make React unsubscribe and
// subscribe again, and each first subscriber starts a probe.
const subscribeToStatus = (onChange: () => void) => subscribeConnectivity(() => onChange(), true);
const subscribeToEveryAnswer = (onChange: () => void) => subscribeConnectivity(() => onChange());

// The state as it stood when the status last changed: a screen that only asks
// whether the server answers is not drawn again at every answer, which comes
// with a new time and timing (the answer of the receipt a sale waits on, say).
let atStatusChange: ConnectivityState = getConnectivity();
function statusSnapshot(): ConnectivityState {
  const now = getConnectivity();
  if (now.status !== atStatusChange.status) atStatusChange = now;
  return atStatusChange;
}

/** Whether the server answers; the screen is drawn again when that changes. */
export function useConnectivity(): ConnectivityState {
  return useSyncExternalStore(subscribeToStatus, statusSnapshot, statusSnapshot);
}

/** The same with the last answer's timing and time, drawn again at every answer. */
export function useConnectivityTimings(): ConnectivityState {
  return useSyncExternalStore(subscribeToEveryAnswer, getConnectivity, getConnectivity);
}
