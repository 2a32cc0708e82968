// The current window's operations through the shell's window commands, the
// full-screen preference that survives a restart, and the flags the caption
// buttons show. Every call is wrapped: a refusal leaves the page as it was.
import { create } from "zustand";
import type { TillCommandArgs, TillCommandName } from "../../../../contract/till-commands";
import { callCommand } from "./commands";
import { isDesktop, windowLabel } from "./platform";
import { subscribeShellEvent } from "./events";
import { readStoredText, safeLocalStorage, writeStoredText } from "../../domain/lib/storage";

export const FULLSCREEN_KEY = "pos_window_fullscreen";
/** Sent by the shell whenever the window changes size or state. */
export const RESIZE_EVENT = "tivra://resize";

type WindowOperation = TillCommandName extends infer N ? (N extends `plugin:window|${infer Operation}` ? Operation : never) : never;

function windowCommand(operation: WindowOperation, args: Record<string, unknown> = {}): Promise<unknown> {
  const name = `plugin:window|${operation}` as const;
  return callCommand(name, { label: windowLabel(), ...args } as TillCommandArgs<typeof name>);
}

async function ask(operation: WindowOperation): Promise<boolean> {
  if (!isDesktop()) return false;
  try {
    return (await windowCommand(operation)) === true;
  } catch {
    return false;
  }
}

async function act(operation: WindowOperation, args?: Record<string, unknown>): Promise<boolean> {
  if (!isDesktop()) return false;
  try {
    await windowCommand(operation, args);
    return true;
  } catch {
    return false;
  }
}

export const isWindowMaximized = () => ask("is_maximized");
export const isWindowFullscreen = () => ask("is_fullscreen");
export const setWindowFullscreen = (fullscreen: boolean) => act("set_fullscreen", { value: fullscreen });
export const minimizeWindow = () => act("minimize");
export const toggleMaximizeWindow = () => act("toggle_maximize");
export const closeWindow = () => act("close");
/** Closes the window without the close request that `closeWindow` raises. */
export const destroyWindow = () => act("destroy");
export const startWindowDrag = () => act("start_dragging");
export const captionDoubleClick = () => act("internal_toggle_maximize");

/** Calls `onResize` after every resize of the window; answers the unsubscribe. */
export function onWindowResized(onResize: () => void): () => void {
  return subscribeShellEvent(RESIZE_EVENT, () => onResize());
}

// When storage cannot be written the preference lives as long as the page.
let rememberedFullscreen: boolean | null = null;

export function readFullscreenPreference(): boolean {
  if (rememberedFullscreen !== null) return rememberedFullscreen;
  return readStoredText(safeLocalStorage(), FULLSCREEN_KEY) === "true";
}

export function writeFullscreenPreference(fullscreen: boolean): void {
  // In private mode or with a full quota the in-memory value still holds.
  rememberedFullscreen = fullscreen;
  writeStoredText(safeLocalStorage(), FULLSCREEN_KEY, fullscreen ? "true" : "false");
}

interface WindowFlags {
  maximized: boolean;
  fullscreen: boolean;
}

export const useWindowFlags = create<WindowFlags>(() => ({ maximized: false, fullscreen: false }));

export async function refreshWindowFlags(): Promise<void> {
  const [maximized, fullscreen] = await Promise.all([isWindowMaximized(), isWindowFullscreen()]);
  useWindowFlags.setState({ maximized, fullscreen });
}

/** The full-screen switch of the caption and of F11. */
export async function toggleFullscreen(): Promise<void> {
  const next = !(await isWindowFullscreen());
  if (await setWindowFullscreen(next)) writeFullscreenPreference(next);
  await refreshWindowFlags();
}

let restoreDone = false;

/** Once per page life: come back full screen when that was the last choice. */
export async function restoreFullscreenOnce(): Promise<void> {
  if (restoreDone) return;
  restoreDone = true;
  if (readFullscreenPreference() && !(await isWindowFullscreen())) await setWindowFullscreen(true);
  await refreshWindowFlags();
}

/** For tests: forget what this page life has done. */
export function resetWindowStateForTests(): void {
  restoreDone = false;
  rememberedFullscreen = null;
  useWindowFlags.setState({ maximized: false, fullscreen: false });
}
