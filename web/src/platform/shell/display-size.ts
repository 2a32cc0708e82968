// The display size in force, as the till last told this page: the size keys
// and the settings' Preferences both read it.
import { create } from "zustand";

export const DISPLAY_SIZES = [80, 90, 100, 110, 125] as const;
export type DisplaySize = (typeof DISPLAY_SIZES)[number];
export type DisplayStep = "smaller" | "larger" | "reset";

export const DISPLAY_SIZE_EVENT = "tivra://display-size";

/** Anything that is not one of the five sizes counts as 100. */
export function normaliseDisplaySize(value: unknown): DisplaySize {
  return (DISPLAY_SIZES as readonly unknown[]).includes(value) ? (value as DisplaySize) : 100;
}

interface DisplaySizeState {
  /** Empty until the till first answers. */
  size: DisplaySize | null;
  setSize: (value: unknown) => void;
}

export const useDisplaySize = create<DisplaySizeState>((set) => ({
  size: null,
  setSize: (value) => set({ size: normaliseDisplaySize(value) }),
}));

/** The size the till last told, or null before it first answers: for code outside a render. */
export function knownDisplaySize(): DisplaySize | null {
  return useDisplaySize.getState().size;
}

/** Takes the size the till answered or announced. */
export function takeDisplaySize(value: unknown): void {
  useDisplaySize.getState().setSize(value);
}
