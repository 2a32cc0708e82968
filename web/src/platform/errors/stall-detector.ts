// Notices when the screen stops redrawing while someone types into a field:
// the time from a key press to the next drawn frame, reported when it is a
// second or more, at most once every five minutes.
import type { ClientErrorReporter } from "./client-errors";

export const STALL_MS = 1000;
export const STALL_QUIET_MS = 300_000;

export interface StallEnvironment {
  now: () => number;
  nextFrame: (draw: () => void) => void;
  visibility: () => string;
  focused: () => boolean;
}

const defaultEnvironment = (): StallEnvironment => ({
  now: () => performance.now(),
  nextFrame: (draw) => requestAnimationFrame(() => draw()),
  visibility: () => document.visibilityState,
  focused: () => document.hasFocus(),
});

function isField(target: EventTarget | null): target is HTMLElement {
  if (!(target instanceof HTMLElement)) return false;
  return target.closest("input, textarea") !== null || target.isContentEditable;
}

export function installStallDetector(
  doc: Document,
  reporter: Pick<ClientErrorReporter, "report">,
  env: StallEnvironment = defaultEnvironment(),
): () => void {
  let measuring = false;
  let lastReportAt = Number.NEGATIVE_INFINITY;
  const onKey = (event: KeyboardEvent) => {
    if (event.repeat || measuring || !isField(event.target)) return;
    measuring = true;
    const typedAt = env.now();
    const atTyping = { visibility: env.visibility(), focused: env.focused() };
    const field = event.target.tagName.toLowerCase();
    env.nextFrame(() => {
      measuring = false;
      const drawnAt = env.now();
      const drawnAfterMs = Math.round(drawnAt - typedAt);
      if (drawnAfterMs < STALL_MS || drawnAt - lastReportAt < STALL_QUIET_MS) return;
      lastReportAt = drawnAt;
      const atDraw = { visibility: env.visibility(), focused: env.focused() };
      reporter.report(
        "screen_stalled",
        `The screen was not redrawn for ${drawnAfterMs} ms after a key was typed into a field`,
        JSON.stringify({ drawnAfterMs, atTyping, atDraw, field }),
      );
    });
  };
  doc.addEventListener("keydown", onKey, true);
  return () => doc.removeEventListener("keydown", onKey, true);
}
