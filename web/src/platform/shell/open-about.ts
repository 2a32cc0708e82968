// Opening About. The menu's "tivra://open-about", the caption's About button
// and any other part of the page ask it the same way, over the bus.
import { tell } from "../bus/bus";

export const SHELL_OPEN_ABOUT = "tivra://open-about";

export function raiseOpenAbout(): void {
  tell("about:open");
}
