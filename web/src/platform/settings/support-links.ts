// The support page's links: the support mail address, the status page and
// the feedback form, whose address the server makes for each request. All of
// them open only through the link allow-list.
import type { ServerClient } from "../server/client";
import { openExternalLink } from "../shell/links";
import { platformLine } from "../shell/platform";
import { APP_VERSION } from "../config/build";

export const SUPPORT_MAIL = "mailto:support@tivra.app";
export const STATUS_PAGE = "https://status.tivra.app";

export type FeedbackKind = "feedback" | "slowness";

export function feedbackLanguage(language: string): "ar" | "fr" | "en" {
  return language === "ar" || language === "fr" ? language : "en";
}

/** Asks the server for a feedback form for this page and opens it; false when either step failed or the link was refused. */
export async function openFeedback(kind: FeedbackKind, server: ServerClient, language: string, path: string): Promise<boolean> {
  try {
    const { url } = await server.pos.feedback.start.mutate({
      kind,
      lang: feedbackLanguage(language),
      appVersion: APP_VERSION,
      platform: platformLine(),
      userAgent: navigator.userAgent,
      path,
    });
    return await openExternalLink(url);
  } catch {
    return false;
  }
}
