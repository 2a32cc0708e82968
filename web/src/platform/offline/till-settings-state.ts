// The tender settings the till would sell with while the server is out of
// reach: the paired business's cached settings and the register's name. The
// screens use them in place of the server's answers only once the till has
// been offline since they were loaded, so a flicker of the connection in the
// middle of a sale does not switch a screen back and forth.
import { create } from "zustand";
import { getConnectivity, onStatusChange } from "../server/connectivity";
import { currentTerminal } from "../terminal/identity";
import type { TenderSettings } from "../../domain/offline/tender-settings";

export interface TillSettingsState {
  businessId: string | null;
  settings: TenderSettings | null;
  registerName: string | null;
  /** The till was offline at some moment since this business's state was loaded. */
  wasOffline: boolean;
}

const EMPTY: TillSettingsState = { businessId: null, settings: null, registerName: null, wasOffline: false };

export const useTillSettings = create<TillSettingsState>(() => EMPTY);

let watching = false;

function watchConnectivity(): void {
  if (watching) return;
  watching = true;
  onStatusChange((status) => {
    if (status === "disconnected" && useTillSettings.getState().businessId !== null) {
      useTillSettings.setState({ wasOffline: true });
    }
  });
}

export function setTillSettings(businessId: string, settings: TenderSettings | null, registerName: string | null): void {
  watchConnectivity();
  const current = useTillSettings.getState();
  // The offline mark belongs to one business: loading another clears it.
  const wasOffline = current.businessId === businessId && current.wasOffline;
  useTillSettings.setState({
    businessId,
    settings,
    registerName,
    wasOffline: wasOffline || getConnectivity().status === "disconnected",
  });
}

/** A write of new settings for the business the state holds replaces them. */
export function replaceTillSettings(businessId: string, settings: TenderSettings): void {
  if (useTillSettings.getState().businessId === businessId) useTillSettings.setState({ settings });
}

export function resetTillSettingsState(): void {
  useTillSettings.setState(EMPTY);
}

/** The cached settings when the screens must use them (offline, or offline since loading); else null. */
export function cachedTenderSettingsInUse(): TenderSettings | null {
  const state = useTillSettings.getState();
  const paired = currentTerminal()?.businessId ?? null;
  if (state.businessId === null || state.businessId !== paired) return null;
  return getConnectivity().status === "disconnected" || state.wasOffline ? state.settings : null;
}

/** The delivery apps of the till's cached settings; none before they are read. */
export function cachedDeliveryApps(): readonly { id: string; name: string }[] {
  return useTillSettings.getState().settings?.deliveryApps ?? [];
}
