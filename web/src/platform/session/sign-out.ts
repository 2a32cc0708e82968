// Signing out can be asked from anywhere in the page; the signed-in frame
// listens and decides which questions to ask first.
export const SIGN_OUT_EVENT = "pos:logout";

export function requestSignOut(): void {
  window.dispatchEvent(new Event(SIGN_OUT_EVENT));
}
