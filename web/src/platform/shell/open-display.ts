// Opening the waiting-room order board: in the till a second window of the
// shell, focused instead of opened twice; in a browser a new tab that cannot
// reach back into this page.
import { callCommand } from "./commands";
import { isDesktop } from "./platform";

export const DISPLAY_LABEL = "customer-display";
export const DISPLAY_PATH = "/display";

export const DISPLAY_WINDOW = {
  label: DISPLAY_LABEL,
  url: DISPLAY_PATH,
  title: "Orders",
  width: 1280,
  height: 720,
  resizable: true,
  fullscreen: false,
} as const;

export const APPEAR_POLL_MS = 100;
export const APPEAR_TRIES = 20;

export type OpenResult = { ok: true } | { ok: false; reason: string };

export const POPUP_BLOCKED = "The browser blocked the new tab (pop-up blocker).";

function failure(error: unknown): OpenResult {
  const reason = error instanceof Error ? error.message : typeof error === "string" ? error : String(error);
  return { ok: false, reason };
}

async function displayExists(): Promise<boolean> {
  const labels = await callCommand("plugin:window|get_all_windows");
  return Array.isArray(labels) && labels.includes(DISPLAY_LABEL);
}

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

function openInBrowser(): OpenResult {
  // Opened blank first so a blocked pop-up can still be told apart (a
  // "noopener" open always answers null); the opener is cut before the
  // board loads.
  const tab = window.open("", "_blank");
  if (!tab) return { ok: false, reason: POPUP_BLOCKED };
  tab.opener = null;
  tab.location.href = DISPLAY_PATH;
  return { ok: true };
}

async function openInShell(): Promise<OpenResult> {
  if (await displayExists()) {
    await callCommand("plugin:window|set_focus", { label: DISPLAY_LABEL });
    return { ok: true };
  }
  await callCommand("plugin:webview|create_webview_window", { options: DISPLAY_WINDOW });
  for (let tries = 0; tries < APPEAR_TRIES; tries++) {
    await wait(APPEAR_POLL_MS);
    if (await displayExists()) return { ok: true };
  }
  return { ok: false, reason: `The window was requested but never appeared (label ${DISPLAY_LABEL}).` };
}

export async function openCustomerDisplay(): Promise<OpenResult> {
  try {
    return isDesktop() ? await openInShell() : openInBrowser();
  } catch (error) {
    return failure(error);
  }
}
