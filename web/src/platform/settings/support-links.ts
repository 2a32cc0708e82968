// The support links the Support page and the command palette offer: the
// support mail address, the status page and the feedback form, whose address
// the server makes for each request. All of them open only through the link
// allow-list.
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

/** Whether the feedback form opened; a failed call carries the server's words. */
export type FeedbackOutcome = { opened: true } | { opened: false; detail?: string };

/** Asks the server for a feedback form for this page and opens it through the link allow-list. */
export async function openFeedback(kind: FeedbackKind, server: ServerClient, language: string, path: string): Promise<FeedbackOutcome> {
  try {
    const { url } = await server.pos.feedback.start.mutate({
      kind,
      lang: feedbackLanguage(language),
      appVersion: APP_VERSION,
      platform: platformLine(),
      userAgent: navigator.userAgent,
      path,
    });
    return (await openExternalLink(url)) ? { opened: true } : { opened: false };
  } catch (error) {
    return { opened: false, detail: error instanceof Error && error.message ? error.message : undefined };
  }
}
