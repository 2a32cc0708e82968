// The keys of the party search cell (a customer or supplier typed into an
// entry screen): the arrows move the highlight within the results, Enter
// takes the highlighted result or, when the search found no one and the
// person may create parties, creates the typed name; F2 creates at any time;
// Escape closes the list.

export interface PartyCellState {
  /** The highlighted result's position. */
  readonly highlighted: number;
  readonly results: number;
  /** Whether the search for the typed text has answered (no answer yet is not "no one"). */
  readonly settled: boolean;
  readonly canCreate: boolean;
  readonly typed: string;
}

export type PartyCellOutcome =
  | { kind: "move"; highlighted: number }
  | { kind: "pick"; index: number }
  | { kind: "create"; name: string }
  | { kind: "close" }
  | { kind: "none" };

function creates(state: PartyCellState): PartyCellOutcome {
  const name = state.typed.trim();
  return state.canCreate && name !== "" ? { kind: "create", name } : { kind: "none" };
}

export function partyCellKey(key: string, state: PartyCellState): PartyCellOutcome {
  const last = state.results - 1;
  switch (key) {
    case "ArrowDown":
      return last < 0 ? { kind: "none" } : { kind: "move", highlighted: Math.min(last, state.highlighted + 1) };
    case "ArrowUp":
      return last < 0 ? { kind: "none" } : { kind: "move", highlighted: Math.max(0, state.highlighted - 1) };
    case "Enter":
      if (state.results > 0) return { kind: "pick", index: Math.min(Math.max(0, state.highlighted), last) };
      return state.settled ? creates(state) : { kind: "none" };
    case "F2":
      return creates(state);
    case "Escape":
      return { kind: "close" };
    default:
      return { kind: "none" };
  }
}
