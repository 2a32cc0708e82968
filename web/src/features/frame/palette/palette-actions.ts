// What the palette's commands do: in-page events for the screens, the
// session's lock and sign-out, the theme and the sidebar, and the help links.
import type { ServerClient } from "../../../platform/server/client";
import { toast } from "../../../platform/notify/toast-store";
import { requestSignOut } from "../../../platform/session/sign-out";
import type { PageObjects } from "../../../platform/session/page-objects";
import { openExternalLink } from "../../../platform/shell/links";
import { raiseOpenAbout } from "../../../platform/shell/open-about";
import { openFeedback, STATUS_PAGE, SUPPORT_MAIL, type FeedbackKind } from "../../../platform/settings/support-links";
import { toggleTheme } from "../../../platform/theme/theme-store";
import { offer } from "../../../platform/bus/bus";
import { useSidebar } from "../sidebar-store";

export interface FeedbackDeps {
  server: ServerClient;
  language: string;
  failedText: string;
}

async function openFeedbackForm(kind: FeedbackKind, deps: FeedbackDeps): Promise<void> {
  const outcome = await openFeedback(kind, deps.server, deps.language, window.location.pathname);
  if (!outcome.opened) toast.error(deps.failedText, outcome.detail);
}

export function runPaletteCommand(id: string, deps: FeedbackDeps & Pick<PageObjects, "session">): void {
  switch (id) {
    case "hold-order":
      return void offer("pos:hold-order");
    case "apply-discount":
      return void offer("pos:apply-discount", { itemIds: null });
    case "new-product":
      return void offer("pos:navigate", { path: "/products/new" });
    case "search-by-sku":
      return void offer("pos:navigate", { path: "/orders" });
    case "lock-screen":
      return deps.session.getState().lockScreen();
    case "toggle-theme":
      return toggleTheme();
    case "toggle-sidebar":
      return useSidebar.getState().toggleCollapsed();
    case "logout":
      return requestSignOut();
    case "keyboard-shortcuts":
      return void offer("pos:show-shortcuts");
    case "report-performance":
      return void openFeedbackForm("slowness", deps);
    case "send-feedback":
      return void openFeedbackForm("feedback", deps);
    case "tivra-status":
      return void openExternalLink(STATUS_PAGE);
    case "contact-support":
      return void openExternalLink(SUPPORT_MAIL);
    case "about-tivra":
      return raiseOpenAbout();
  }
}
