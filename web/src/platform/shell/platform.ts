// Where the page runs: in the till's desktop shell or in a plain browser, on
// an Apple or a Windows system, in which window. Decided on each call, since
// the shell's object may appear after a module was first loaded.
import { shellObject } from "./shell-object";

export type AppKind = "desktop" | "web";

export function isDesktop(): boolean {
  return shellObject() !== undefined;
}

export function appKind(): AppKind {
  return isDesktop() ? "desktop" : "web";
}

function browserPlatform(): string {
  return typeof navigator === "undefined" ? "" : (navigator.platform ?? "");
}

export function isApplePlatform(platform = browserPlatform()): boolean {
  return ["Mac", "iPod", "iPhone", "iPad"].some((name) => platform.includes(name));
}

export function isWindowsPlatform(platform = browserPlatform()): boolean {
  return platform.startsWith("Win");
}

export function isDesktopApple(): boolean {
  return isDesktop() && isApplePlatform();
}

export function isDesktopWindows(): boolean {
  return isDesktop() && isWindowsPlatform();
}

/** Only these two draw their own caption bar; elsewhere the system's stays. */
export function hasCustomCaption(): boolean {
  return isDesktopApple() || isDesktopWindows();
}

/** "main" or "customer-display" in the till, "browser" outside it. */
export function windowLabel(): string {
  const shell = shellObject();
  if (!shell) return "browser";
  const label = shell.windowLabel;
  return typeof label === "string" && label !== "" ? label : "unknown";
}

/** For client-error records: "desktop · Win32", "browser · Linux x86_64". */
export function platformLine(): string {
  const where = isDesktop() ? "desktop" : "browser";
  return `${where} \u00b7 ${browserPlatform() || "unknown"}`;
}

/** Shortcut texts are written "Ctrl+…"; Apple keyboards show "⌘" instead. */
export function shortcutLabel(text: string, platform = browserPlatform()): string {
  if (!isApplePlatform(platform)) return text;
  return text.replace(/\bCtrl\+/g, "\u2318").replace(/\bCtrl\b/g, "\u2318");
}
