// Carries the shell's About menu event into the page, and holds the About
// dialog that the event opens. Both act inside the shell only, and not on
// the customer display, whose window may not listen to the shell's events.
// The dialog and the component library's pieces it is drawn with load on
// the first open: nobody needs them to sign in. The section the dialog shows
// below the maker is handed in.
import { useEffect, useState, type ReactNode } from "react";
import { useLazyPart } from "../../platform/boot/lazy-part";
import { DISPLAY_LABEL } from "../../platform/shell/open-display";
import { useShellEvent } from "../../platform/shell/events";
import { lazyModule } from "../../platform/shell/lazy";
import { isDesktop, windowLabel } from "../../platform/shell/platform";
import { bus } from "../../platform/bus/bus";
import { raiseOpenAbout, SHELL_OPEN_ABOUT } from "../../platform/shell/open-about";

const loadDialog = lazyModule(() => import("./about-dialog"));

export function AboutListener({ section = null }: { section?: ReactNode }) {
  const ownWindow = isDesktop() && windowLabel() !== DISPLAY_LABEL;
  useShellEvent(SHELL_OPEN_ABOUT, raiseOpenAbout, ownWindow);
  const [asks, setAsks] = useState(0);
  useEffect(() => {
    if (!ownWindow) return;
    return bus.register("about:open", () => setAsks((count) => count + 1));
  }, [ownWindow]);
  const dialog = useLazyPart(loadDialog, ownWindow && asks > 0, asks);
  return dialog ? <dialog.AboutDialog openAtStart section={section} /> : null;
}
