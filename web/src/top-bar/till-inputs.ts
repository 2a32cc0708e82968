// What the till layout tells the top bar, which the frame draws above it:
// the register's name and the calculator's opener, for as long as the till
// layout is on screen. Outside the till the top bar goes without them.
import { useEffect } from "react";
import { create } from "zustand";

export interface TillTopBarInputs {
  /** The register's name, or null before the list of registers answered. */
  registerName: string | null;
  onOpenCalculator: (() => void) | null;
}

const NONE: TillTopBarInputs = { registerName: null, onOpenCalculator: null };

export const useTillTopBarInputs = create<TillTopBarInputs>(() => NONE);

/** Hands the till's inputs to the top bar while the calling component is mounted. */
export function useProvideTillTopBar(registerName: string | null, onOpenCalculator: () => void): void {
  useEffect(() => {
    useTillTopBarInputs.setState({ registerName, onOpenCalculator });
  }, [registerName, onOpenCalculator]);
  useEffect(() => () => useTillTopBarInputs.setState(NONE), []);
}
