// Carries the shell's About menu event into the page. Inside the shell only.
import { useShellEvent } from "../shell/events";
import { isDesktop } from "../shell/platform";
import { raiseOpenAbout, SHELL_OPEN_ABOUT } from "./open-about";

export function AboutListener(): null {
  useShellEvent(SHELL_OPEN_ABOUT, raiseOpenAbout, isDesktop());
  return null;
}
