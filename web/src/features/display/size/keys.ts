// The till's keyboard shortcuts for the display size: Ctrl (or ⌘) with minus,
// plus or 0, anywhere in the main window's page. The page never sees these
// presses; the till applies the step and announces the size it set.
import { useEffect } from "react";
import { i18n } from "../../../platform/i18n";
import { callCommand } from "../../../platform/shell/commands";
import { errorText } from "../../../platform/shell/error-text";
import { subscribeShellEvent } from "../../../platform/shell/events";
import { isDesktop, windowLabel } from "../../../platform/shell/platform";
import { toast } from "../../../platform/notify/toast-store";
import { DISPLAY_SIZE_EVENT, takeDisplaySize, type DisplayStep } from "./store";

const stepByCode: Record<string, DisplayStep> = {
  Minus: "smaller",
  NumpadSubtract: "smaller",
  Equal: "larger",
  NumpadAdd: "larger",
  Digit0: "reset",
};

/** The step a key press asks for, or null when the press is not a shortcut. */
export function displayStepFor(event: KeyboardEvent): DisplayStep | null {
  if (typeof event.key !== "string" || event.isComposing) return null;
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return null;
  return stepByCode[event.code] ?? null;
}

export async function stepDisplaySize(step: DisplayStep): Promise<void> {
  try {
    takeDisplaySize(await callCommand("display_size_step", { step }));
  } catch (error) {
    console.error("[display-size]", error);
    toast.error(i18n.t("settingsApp.preferences.displaySize.failed", { ns: "admin" }), errorText(error));
  }
}

function onKeyDown(event: KeyboardEvent): void {
  const step = displayStepFor(event);
  if (!step) return;
  // Withheld even when repeating, or a held key would reach the page.
  event.preventDefault();
  event.stopPropagation();
  if (!event.repeat) void stepDisplaySize(step);
}

function startDisplaySizeKeys(): () => void {
  window.addEventListener("keydown", onKeyDown, true);
  const stopListening = subscribeShellEvent(DISPLAY_SIZE_EVENT, takeDisplaySize);
  callCommand("display_size_get").then(takeDisplaySize, (error: unknown) => console.error("[display-size] could not start", error));
  return () => {
    window.removeEventListener("keydown", onKeyDown, true);
    stopListening();
  };
}

/** Active only in the page of the till's window "main". */
export function useDisplaySizeKeys(): void {
  useEffect(() => {
    if (!isDesktop() || windowLabel() !== "main") return undefined;
    try {
      return startDisplaySizeKeys();
    } catch (error) {
      console.error("[display-size] could not start", error);
      return undefined;
    }
  }, []);
}

export function DisplaySizeKeys(): null {
  useDisplaySizeKeys();
  return null;
}
