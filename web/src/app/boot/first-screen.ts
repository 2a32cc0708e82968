// Whether the page has drawn its first screen. What the start needs only
// after that screen (the update screens' scripts, for one) waits for it, so
// that it never delays the screen: each lazy page tells when it is drawn,
// and a start that draws no lazy page counts as drawn after a short while.
import { useSyncExternalStore } from "react";

export const FIRST_SCREEN_AT_MOST_MS = 3000;

let shown = false;
let fallback: ReturnType<typeof setTimeout> | null = null;
const listeners = new Set<() => void>();

/** A page was drawn; the first time, everything waiting for the first screen may load. */
export function markPageShown(): void {
  if (shown) return;
  shown = true;
  if (fallback !== null) clearTimeout(fallback);
  fallback = null;
  for (const listener of [...listeners]) listener();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  if (!shown && fallback === null) fallback = setTimeout(markPageShown, FIRST_SCREEN_AT_MOST_MS);
  return () => {
    listeners.delete(listener);
  };
}

export function useFirstScreenShown(): boolean {
  return useSyncExternalStore(subscribe, () => shown);
}
