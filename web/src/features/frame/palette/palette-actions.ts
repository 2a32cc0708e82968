// What the palette's commands do: in-page events for the screens, the
// session's lock and sign-out, the theme and the sidebar, and the help links.
import type { ServerClient } from "../../../platform/server/client";
import { toast } from "../../../platform/notify/toast-store";
import { requestSignOut } from "../../../platform/session/sign-out";
import type { PageObjects } from "../../../platform/session/page-objects";
import { openExternalLink } from "../../../platform/shell/links";
import { raiseOpenAbout } from "../../../platform/shell/open-about";
import { platformLine } from "../../../platform/shell/platform";
import { APP_VERSION } from "../../../platform/config/build";
import { toggleTheme } from "../../../platform/theme/theme-store";
import { offer } from "../../../platform/bus/bus";
import { useSidebar } from "../sidebar-store";
import { feedbackLang } from "./palette-model";

export const STATUS_PAGE = "https://status.tivra.app";
export const SUPPORT_ADDRESS = "mailto:support@tivra.app";

export interface FeedbackDeps {
  server: ServerClient;
  language: string;
  failedText: string;
}

/** Asks the server for a feedback form and opens it; any failure is one error toast. */
export async function openFeedbackForm(kind: "slowness" | "feedback", deps: FeedbackDeps): Promise<void> {
  try {
    const { url } = await deps.server.pos.feedback.start.mutate({
      kind,
      lang: feedbackLang(deps.language),
      appVersion: APP_VERSION,
      platform: platformLine(),
      userAgent: navigator.userAgent,
      path: window.location.pathname,
    });
    if (!(await openExternalLink(url))) toast.error(deps.failedText);
  } catch (error) {
    toast.error(deps.failedText, error instanceof Error ? error.message : undefined);
  }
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
      return void openExternalLink(SUPPORT_ADDRESS);
    case "about-tivra":
      return raiseOpenAbout();
  }
}
