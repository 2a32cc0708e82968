// Whether the on-screen keyboard is open and which text layout was chosen
// last, kept whole in local storage so an open keyboard is open again after
// a restart. Storage that cannot be read counts as the first state.
import { create } from "zustand";
import { createJSONStorage, persist, type StateStorage } from "zustand/middleware";
import { readStoredText, safeLocalStorage, writeStoredText } from "../../../domain/lib/storage";

export const OSK_STORAGE_KEY = "pos:onscreen-keyboard";

export type TextLayout = "latin" | "arabic";
export type KeyboardLayout = TextLayout | "numeric";

export interface OnScreenKeyboardState {
  open: boolean;
  textLayout: TextLayout;
  toggle(): void;
  setOpen(open: boolean): void;
  setTextLayout(layout: TextLayout): void;
}

const neverThrowing: StateStorage = {
  getItem: (key) => readStoredText(safeLocalStorage(), key),
  setItem: (key, value) => writeStoredText(safeLocalStorage(), key, value),
  removeItem: (key) => writeStoredText(safeLocalStorage(), key, null),
};

export const useOnScreenKeyboard = create<OnScreenKeyboardState>()(
  persist(
    (set) => ({
      open: false,
      textLayout: "latin",
      toggle: () => set((state) => ({ open: !state.open })),
      setOpen: (open) => set({ open }),
      setTextLayout: (textLayout) => set({ textLayout }),
    }),
    {
      name: OSK_STORAGE_KEY,
      storage: createJSONStorage(() => neverThrowing),
      partialize: (state) => ({ open: state.open, textLayout: state.textLayout }),
      // A hand-edited record must not put wrong types into the store.
      merge: (stored, current) => {
        const fields = (stored ?? {}) as Record<string, unknown>;
        return { ...current, open: fields.open === true, textLayout: fields.textLayout === "arabic" ? "arabic" : "latin" };
      },
    },
  ),
);
