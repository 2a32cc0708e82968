// The scan listener: key presses on the window, in the capture phase, fed to
// the scan buffer of the till's rules, which tells a scanner's burst from a
// person typing. Scope "document" hears keys while focus is outside every
// text field (the till's own listener); scope "barcode-input" only while
// focus is in the scan field. Scans go first to a dialog registered on the
// bus for the next scan, else to the handler.
import { useEffect, useRef } from "react";
import { bus } from "../../../platform/bus/bus";
import { ScanBuffer, type ScanClock } from "../../../domain/till-core/scan-buffer";

export type ScanScope = "document" | "barcode-input";

const realClock = { now: () => performance.now() };

function isTextTarget(element: Element | null): boolean {
  if (!element) return false;
  if (element instanceof HTMLElement && element.isContentEditable) return true;
  return ["INPUT", "TEXTAREA", "SELECT"].includes(element.tagName);
}

// A modal dialog's keys are its own (the calculator's digits and Enter),
// unless it waits for the next scan.
function inDialogNotWaitingForScan(element: Element | null, claimed: boolean): boolean {
  return !claimed && element !== null && element.closest('[aria-modal="true"]') !== null;
}

/** Whether a key counts for the scope, by where focus is. */
export function countsFor(scope: ScanScope, focused: Element | null, claimed = bus.has("pos:next-scan")): boolean {
  const inScanField = focused instanceof HTMLElement && focused.dataset.barcodeInput !== undefined;
  if (scope === "barcode-input") return inScanField;
  return !inScanField && !isTextTarget(focused) && !inDialogNotWaitingForScan(focused, claimed);
}

/** The stamp of a key press outside the page's own events (a test's clock). */
export interface KeyClock {
  now(): number;
}

export function useScanListener(
  scope: ScanScope,
  onScan: (code: string) => void,
  { enabled = true, clock = realClock as KeyClock } = {},
): void {
  const latest = useRef(onScan);
  useEffect(() => {
    latest.current = onScan;
  });
  useEffect(() => {
    if (!enabled) return;
    // A key is timed when it was pressed, not when the page got to it: keys
    // that waited behind a long render keep the gaps the scanner sent them at.
    // The buffer's reset is timed the same way: a timer on the clock would
    // fire while the rest of a burst still waited, and cut the scan in two.
    // So the reset falls due at its time after the last key's stamp, and the
    // next key pressed after that carries it out before it counts.
    let pressedAt = 0;
    let reset: { dueAt: number; fire: () => void } | null = null;
    const onStamps: ScanClock = {
      now: () => pressedAt,
      schedule: (ms, fire) => {
        const due = { dueAt: pressedAt + ms, fire };
        reset = due;
        return () => {
          if (reset === due) reset = null;
        };
      },
    };
    const buffer = new ScanBuffer(onStamps);
    const listener = (event: KeyboardEvent) => {
      if (!countsFor(scope, document.activeElement)) return;
      pressedAt = clock === realClock ? event.timeStamp : clock.now();
      if (reset && pressedAt >= reset.dueAt) {
        const { fire } = reset;
        reset = null;
        fire();
      }
      const step = buffer.key(event);
      if (!step.stopKey) return;
      event.preventDefault();
      event.stopPropagation();
      if (!bus.offer("pos:next-scan", { code: step.scan })) latest.current(step.scan);
    };
    window.addEventListener("keydown", listener, true);
    return () => window.removeEventListener("keydown", listener, true);
  }, [scope, enabled, clock]);
}
