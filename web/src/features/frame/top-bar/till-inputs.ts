// What the till layout tells the top bar, which the frame draws above it:
// the register's name, the calculator's opener and whether the till can sell
// offline, for as long as the till layout is on screen. Outside the till the
// top bar goes without them.
import { useEffect } from "react";
import { create } from "zustand";
import type { OfflineStanding } from "./connection-rules";
import { useOfflineStanding } from "./offline-standing";

export interface TillTopBarInputs {
  /** The register's name, or null before the list of registers answered. */
  registerName: string | null;
  onOpenCalculator: (() => void) | null;
  offlineStanding: OfflineStanding | null;
}

const NONE: TillTopBarInputs = { registerName: null, onOpenCalculator: null, offlineStanding: null };

export const useTillTopBarInputs = create<TillTopBarInputs>(() => NONE);

/** Hands the till's inputs to the top bar while the calling component is mounted. */
export function useProvideTillTopBar(registerName: string | null, onOpenCalculator: () => void): void {
  const { canSell, catalogueSyncedAt } = useOfflineStanding();
  useEffect(() => {
    useTillTopBarInputs.setState({ registerName, onOpenCalculator, offlineStanding: { canSell, catalogueSyncedAt } });
  }, [registerName, onOpenCalculator, canSell, catalogueSyncedAt]);
  useEffect(() => () => useTillTopBarInputs.setState(NONE), []);
}
