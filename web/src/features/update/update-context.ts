// The till's update state as every screen reads it, apart from its
// provider: the provider loads the update's root lazily, and the screens
// that root draws read the state back, so the state may not live with the
// provider.
import { createContext, useContext } from "react";
import type { InstallAnswer, RevertAnswer, TillBusy, UpdateStatus } from "../../domain/update/update-status";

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

export const UpdateContext = createContext<UpdateContextValue | null>(null);

export function useUpdate(): UpdateContextValue | null {
  return useContext(UpdateContext);
}
