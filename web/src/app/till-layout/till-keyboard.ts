// The till's one keyboard listener: every key press of the window goes
// through till-core's matcher over the till's table, then through the
// two-key chords. A matched entry runs its handler, or is refused with a
// sentence (no shift, not for this role), or only stops the browser's
// default. Keys a component has already taken (default prevented) are not
// the till's.
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { addToast } from "../../platform/notify/toast-store";
import { isApplePlatform } from "../../platform/shell/platform";
import {
  ChordTracker,
  CHORD_WINDOW_MS,
  matchShortcut,
  shortcutOutcome,
  TILL_CHORDS,
  TILL_SHORTCUTS,
  type ChordDef,
  type ShortcutDef,
} from "../../domain/till-core/shortcuts";
import { keyTarget } from "../../platform/lib/key-target";

export type TillKeyHandlers = Partial<Record<string, () => void>>;

export interface TillKeyboardOptions {
  shiftOpen: boolean;
  hasPermission: (permission: string) => boolean;
  /** Handlers by shortcut id; an entry without one only stops the default. */
  handlers: TillKeyHandlers;
  /** Runs a chord that the person may use. */
  runChord: (chord: ChordDef) => void;
  now?: () => number;
}

export const REFUSAL_TOAST_MS = 8000;

// Dialogs close themselves on Escape: stopping its default here would keep them open.
const LEFT_TO_DIALOGS = new Set(["closeDialog"]);

export function useTillKeyboard(options: TillKeyboardOptions): { pendingChord: string | null } {
  const { t } = useTranslation("pos");
  const latest = useRef(options);
  latest.current = options;
  const [pendingChord, setPendingChord] = useState<string | null>(null);

  useEffect(() => {
    const tracker = new ChordTracker(TILL_CHORDS, () => (latest.current.now ?? Date.now)());
    let expiry: ReturnType<typeof setTimeout> | null = null;
    const showPending = (first: string | null) => {
      if (expiry) clearTimeout(expiry);
      expiry = first === null ? null : setTimeout(() => setPendingChord(null), CHORD_WINDOW_MS);
      setPendingChord(first);
    };

    const refuse = (def: ShortcutDef, key: string, params: { key: string; action: { key: string } }) => {
      addToast({
        type: "warning",
        title: t(key, { key: params.key, action: t(params.action.key) }),
        key: `shortcut:${def.id}`,
        duration: REFUSAL_TOAST_MS,
      });
    };

    const onShortcut = (event: KeyboardEvent, def: ShortcutDef) => {
      const { shiftOpen, hasPermission, handlers } = latest.current;
      const outcome = shortcutOutcome(def, {
        shiftOpen,
        hasPermission,
        hasHandler: (entry) => handlers[entry.id] !== undefined,
        mac: isApplePlatform(),
      });
      event.preventDefault();
      if (outcome.kind === "run") handlers[def.id]!();
      else if (outcome.kind === "refuse") refuse(def, outcome.key, outcome.params);
    };

    const onChordKey = (event: KeyboardEvent) => {
      const { shiftOpen, hasPermission, runChord } = latest.current;
      const wasPending = tracker.pendingFirst() !== null;
      const allowed = (chord: ChordDef) => shiftOpen && chord.atTill && (!chord.permission || hasPermission(chord.permission));
      const step = tracker.key(event, allowed);
      if (step.kind === "pending") showPending(step.first);
      else if (wasPending) showPending(null);
      if (step.kind === "run") {
        event.preventDefault();
        runChord(step.chord);
      }
    };

    const onKeyDown = (event: KeyboardEvent) => {
      if (event.defaultPrevented) return;
      const field = keyTarget(event.target);
      const def = matchShortcut(TILL_SHORTCUTS, event, field);
      if (def && !LEFT_TO_DIALOGS.has(def.id)) {
        onShortcut(event, def);
        return;
      }
      const bare = !event.ctrlKey && !event.metaKey && !event.altKey;
      if (bare && !field.typing) onChordKey(event);
    };

    window.addEventListener("keydown", onKeyDown);
    return () => {
      window.removeEventListener("keydown", onKeyDown);
      if (expiry) clearTimeout(expiry);
    };
  }, [t]);

  return { pendingChord };
}
