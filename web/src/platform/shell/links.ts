// Opening outside links. Only the sites on the allow-list open; the till's
// opener scope names the same hosts, so the shell would refuse the rest too.
import { isDesktop } from "./platform";
import { callCommand } from "./commands";

export interface LinkRule {
  protocol: string;
  /** Host with any port, as URL.host gives it; absent: any address. */
  host?: string;
}

export const linkAllowList: readonly LinkRule[] = [
  { protocol: "https:", host: "wa.me" },
  { protocol: "https:", host: "status.tivra.app" },
  { protocol: "https:", host: "feedback.tivra.app" },
  { protocol: "https:", host: "tivra.app" },
  { protocol: "mailto:" },
];

export function isAllowedLink(url: URL): boolean {
  return linkAllowList.some((rule) => rule.protocol === url.protocol && (rule.host === undefined || rule.host === url.host));
}

function parseUrl(address: string): URL | null {
  try {
    return new URL(address);
  } catch {
    return null;
  }
}

/** True when the link was handed to the system's browser or mail program. */
export async function openExternalLink(address: string): Promise<boolean> {
  const url = parseUrl(address);
  if (!url || !isAllowedLink(url)) return false;
  if (isDesktop()) {
    try {
      await callCommand("plugin:opener|open_url", { url: url.href });
      return true;
    } catch {
      return false;
    }
  }
  return openInBrowser(url.href);
}

function openInBrowser(href: string): boolean {
  try {
    // Browsers answer null for a tab opened without opener, so the answer
    // cannot tell an opened tab from a blocked one: only a throw is a failure.
    window.open(href, "_blank", "noopener,noreferrer");
    return true;
  } catch {
    return false;
  }
}
