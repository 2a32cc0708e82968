// The till's own session: the chosen register and the shift in force, kept
// across restarts under "pos_session", plus what lives only for this page.
// Reset on sign-out and whenever a different person signs in.
import { create } from "zustand";
import { createJSONStorage, persist, type StateStorage } from "zustand/middleware";
import { readStoredText, safeLocalStorage, writeStoredText } from "../../domain/lib/storage";
import type { ShiftOpener } from "../../domain/offline/till-ports";

export const TILL_SESSION_KEY = "pos_session";

export interface ExchangeCredit {
  /** Dollars, as decimal text. */
  amount: string;
  amountLbp: string | null;
  returnNumber: string;
  originalTransactionId: string;
  returnId: string;
}

export interface TillSessionState {
  registerId: string | null;
  shiftId: string | null;
  shiftOpener: ShiftOpener | null;
  exchangeCredit: ExchangeCredit | null;
  shiftCloseRequested: boolean;
  setRegister(id: string | null): void;
  reset(): void;
}

const EMPTY = {
  registerId: null,
  shiftId: null,
  shiftOpener: null,
  exchangeCredit: null,
  shiftCloseRequested: false,
};

// Storage that cannot be read or written never throws: what is not written
// lasts for the page's life.
const neverThrowing: StateStorage = {
  getItem: (key) => readStoredText(safeLocalStorage(), key),
  setItem: (key, value) => writeStoredText(safeLocalStorage(), key, value),
  removeItem: (key) => writeStoredText(safeLocalStorage(), key, null),
};

function textOrNull(value: unknown): string | null {
  return typeof value === "string" && value !== "" ? value : null;
}

function openerOrNull(value: unknown): ShiftOpener | null {
  if (!value || typeof value !== "object") return null;
  const { shiftId, cashierId } = value as Record<string, unknown>;
  return typeof shiftId === "string" && typeof cashierId === "string" ? { shiftId, cashierId } : null;
}

export const useTillSession = create<TillSessionState>()(
  persist(
    (set) => ({
      ...EMPTY,
      setRegister: (id) => set({ registerId: id }),
      reset: () => set({ ...EMPTY }),
    }),
    {
      name: TILL_SESSION_KEY,
      storage: createJSONStorage(() => neverThrowing),
      partialize: (state) => ({ registerId: state.registerId, shiftId: state.shiftId, shiftOpener: state.shiftOpener }),
      // A hand-edited or older record must not put wrong types into the store.
      merge: (stored, current) => {
        const fields = (stored ?? {}) as Record<string, unknown>;
        return {
          ...current,
          registerId: textOrNull(fields.registerId),
          shiftId: textOrNull(fields.shiftId),
          shiftOpener: openerOrNull(fields.shiftOpener),
        };
      },
    },
  ),
);

export const tillSession = useTillSession;

/** The register this till works at, for code outside a render. */
export function chosenRegister(): string | null {
  return useTillSession.getState().registerId;
}

/** Who opened the shift this till has open, if it has one. */
export function currentShiftOpener(): ShiftOpener | null {
  return useTillSession.getState().shiftOpener;
}

/** Chooses the register this till works at. */
export function setTillRegister(id: string | null): void {
  useTillSession.getState().setRegister(id);
}

/** The exchange's credit has been given: the next sale starts without it. */
export function spendExchangeCredit(): void {
  if (useTillSession.getState().exchangeCredit) useTillSession.setState({ exchangeCredit: null });
}

/** The exchange is called off: its credit is dropped and the sale goes on without it. */
export function dropExchangeCredit(): void {
  useTillSession.setState({ exchangeCredit: null });
}

/** The shift in force as the server told it, and who opened it; null when none is open. */
export function holdShift(shiftId: string | null, cashierId: string | null): void {
  useTillSession.setState({ shiftId, shiftOpener: shiftId && cashierId ? { shiftId, cashierId } : null });
}

/** "End Shift" was asked for: the till's layout opens the close dialog. */
export function requestShiftClose(): void {
  useTillSession.setState({ shiftCloseRequested: true });
}

/** The till's layout has heard the request to end the shift. */
export function takeShiftCloseRequest(): void {
  useTillSession.setState({ shiftCloseRequested: false });
}

/** Hears every change of the till's session (its register, its shift); the answer stops hearing. */
export function onTillSessionChange(listener: () => void): () => void {
  return useTillSession.subscribe(() => listener());
}
