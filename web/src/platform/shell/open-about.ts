// The in-page event that opens About. The menu's "tivra://open-about", the
// caption's About button and any other part of the page raise it the same way.
export const OPEN_ABOUT_EVENT = "tivra:open-about";
export const SHELL_OPEN_ABOUT = "tivra://open-about";

export function raiseOpenAbout(): void {
  window.dispatchEvent(new Event(OPEN_ABOUT_EVENT));
}
