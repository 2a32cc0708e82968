// Carries the shell's About menu event into the page, and holds the About
// dialog that the event opens. Both act inside the shell only, and not on
// the customer display, whose window may not listen to the shell's events.
import { DISPLAY_LABEL } from "../display/open-display";
import { useShellEvent } from "../shell/events";
import { isDesktop, windowLabel } from "../shell/platform";
import { AboutDialog } from "./about-dialog";
import { raiseOpenAbout, SHELL_OPEN_ABOUT } from "../shell/open-about";

export function AboutListener() {
  const ownWindow = isDesktop() && windowLabel() !== DISPLAY_LABEL;
  useShellEvent(SHELL_OPEN_ABOUT, raiseOpenAbout, ownWindow);
  return ownWindow ? <AboutDialog /> : null;
}
