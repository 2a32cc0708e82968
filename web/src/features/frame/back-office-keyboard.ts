// The back office's one keyboard listener: its shortcuts, Ctrl+1 to Ctrl+9
// and the two-key chords, each only for a person allowed it. A key a
// component has already taken (default prevented) is not the frame's. The
// clock and the timer are handed in, so tests run on fake time.
import { useEffect, useRef, useState } from "react";
import { ChordTracker, CHORD_WINDOW_MS } from "../../domain/till-core/shortcuts";
import { BACK_OFFICE_CHORDS, backOfficeShortcut, numberedKey, type BackOfficeChord } from "./back-office-keys";
import { keyTarget } from "../../platform/lib/key-target";

export interface BackOfficeKeyActions {
  lock(): void;
  openSheet(): void;
  toggleSidebar(): void;
  /** Opens a path of the page. */
  go(path: string): void;
  /** Goes to the till's sale screen, the till becoming the preferred mode. */
  goToTill(): void;
  back(): void;
  forward(): void;
}

export interface BackOfficeKeyboardOptions extends BackOfficeKeyActions {
  active: boolean;
  web: boolean;
  /** The chords this person is offered. */
  chords: readonly BackOfficeChord[];
  /** The pages of Ctrl+1 to Ctrl+9, in order. */
  numberedPages: readonly string[];
  now?: () => number;
  setTimer?: (run: () => void, ms: number) => () => void;
}

const browserTimer = (run: () => void, ms: number) => {
  const id = setTimeout(run, ms);
  return () => clearTimeout(id);
};

function handlerOf(id: string, options: BackOfficeKeyboardOptions): (() => void) | null {
  const table: Record<string, (() => void) | undefined> = {
    lockScreen: options.lock,
    showShortcuts: options.openSheet,
    showShortcutsHelp: options.openSheet,
    switchToTill: options.web ? undefined : options.goToTill,
    toggleSidebar: options.toggleSidebar,
    toggleSidebarBracket: options.toggleSidebar,
    settings: () => options.go("/settings"),
    historyBack: options.back,
    historyForward: options.forward,
  };
  return table[id] ?? null;
}

/** Listens while `active`; answers the first key of a chord waiting for its second, for the corner. */
export function useBackOfficeKeyboard(options: BackOfficeKeyboardOptions): { pendingChord: string | null } {
  const latest = useRef(options);
  latest.current = options;
  const [pendingChord, setPendingChord] = useState<string | null>(null);
  const { active } = options;

  useEffect(() => {
    if (!active) return undefined;
    const clock = () => (latest.current.now ?? Date.now)();
    const tracker = new ChordTracker(BACK_OFFICE_CHORDS, clock);
    let cancelExpiry: (() => void) | null = null;
    const showPending = (first: string | null) => {
      cancelExpiry?.();
      cancelExpiry = first === null ? null : (latest.current.setTimer ?? browserTimer)(() => setPendingChord(null), CHORD_WINDOW_MS);
      setPendingChord(first);
    };
    const runChord = (found: BackOfficeChord) => {
      if (found.switchesMode) latest.current.goToTill();
      else latest.current.go(found.route!);
    };
    const onChordKey = (event: KeyboardEvent) => {
      const offered = new Set(latest.current.chords.map((entry) => entry.id));
      const wasPending = tracker.pendingFirst() !== null;
      const step = tracker.key(event, (entry) => offered.has(entry.id));
      if (step.kind === "pending") showPending(step.first);
      else if (wasPending) showPending(null);
      if (step.kind === "run") {
        event.preventDefault();
        runChord(step.chord as BackOfficeChord);
      }
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.defaultPrevented) return;
      const current = latest.current;
      const field = keyTarget(event.target);
      const numbered = numberedKey(event);
      if (numbered !== null) {
        const path = current.numberedPages[numbered - 1];
        event.preventDefault();
        if (path) current.go(path);
        return;
      }
      const def = backOfficeShortcut(event, field, current.web);
      const run = def ? handlerOf(def.id, current) : null;
      if (def && run) {
        event.preventDefault();
        run();
        return;
      }
      if (!def && !event.ctrlKey && !event.metaKey && !event.altKey && !field.typing) onChordKey(event);
    };
    window.addEventListener("keydown", onKeyDown);
    return () => {
      window.removeEventListener("keydown", onKeyDown);
      cancelExpiry?.();
      setPendingChord(null);
    };
  }, [active]);

  return { pendingChord: active ? pendingChord : null };
}
