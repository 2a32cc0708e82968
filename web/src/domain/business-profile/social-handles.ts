// The social handles a business shows on its receipts' footer: what a pasted
// address or a typed handle reduces to, whether it is valid, and the profile
// address it forms. The platforms' addresses are configuration, handed in.

export const SOCIAL_PLATFORMS = ["instagram", "facebook", "tiktok", "x", "youtube", "whatsapp"] as const;
export type SocialPlatform = (typeof SOCIAL_PLATFORMS)[number];

/** Path segments that are a platform's own pages, never a profile. */
const RESERVED = new Set([
  "p",
  "reel",
  "reels",
  "tv",
  "stories",
  "explore",
  "profile.php",
  "pages",
  "people",
  "groups",
  "pg",
  "watch",
  "shorts",
  "channel",
  "playlist",
  "results",
  "video",
  "tag",
  "discover",
  "search",
  "i",
  "intent",
  "share",
  "home",
]);

const SCHEME = /^[A-Za-z0-9+.-]+:\/\//;
const HOST_SEGMENT = /\.[A-Za-z]{2,}$/;

function withoutQuery(text: string): string {
  return text.split(/[?#]/, 1)[0] ?? "";
}

/** The path of an address once its scheme and host are dropped; null when only a host was given. */
function pathOf(text: string): string | null {
  const scheme = SCHEME.exec(text);
  const rest = withoutQuery(scheme ? text.slice(scheme[0].length) : text);
  if (scheme) {
    const slash = rest.indexOf("/");
    return slash < 0 ? null : rest.slice(slash + 1);
  }
  // Without a scheme, a first segment that reads as a host is one only when
  // a path follows it: a bare "cedar.market" is a handle of its own.
  const slash = rest.indexOf("/");
  if (slash >= 0 && HOST_SEGMENT.test(rest.slice(0, slash))) return rest.slice(slash + 1);
  return rest;
}

function handleOfPath(path: string | null): string {
  const first = path?.split("/").find((segment) => segment !== "") ?? "";
  if (RESERVED.has(first.toLowerCase())) return "";
  return first.replace(/^@+/, "");
}

function phoneParameter(text: string): string | null {
  const query = /[?&]phone=([^&#]*)/.exec(text);
  if (!query) return null;
  try {
    return decodeURIComponent(query[1]!.replace(/\+/g, "%2B"));
  } catch {
    return query[1]!;
  }
}

/** What a field's text reduces to when it loses focus. */
export function reduceHandle(platform: SocialPlatform, text: string): string {
  const trimmed = text.trim();
  if (platform === "whatsapp") {
    const phone = phoneParameter(trimmed) ?? handleOfPath(pathOf(trimmed));
    return phone.replace(/[^0-9]/g, "");
  }
  return handleOfPath(pathOf(trimmed));
}

export type HandleStanding = "empty" | "valid" | "invalidHandle" | "invalidNumber";

export function handleStanding(platform: SocialPlatform, handle: string): HandleStanding {
  if (handle === "") return "empty";
  if (platform === "whatsapp") return /^[0-9]{10,15}$/.test(handle) ? "valid" : "invalidNumber";
  return /^[A-Za-z0-9._-]{1,50}$/.test(handle) ? "valid" : "invalidHandle";
}

/** Each platform's profile address, which the handle completes. */
export type ProfileAddresses = Record<SocialPlatform, string>;

export function profileAddress(addresses: ProfileAddresses, platform: SocialPlatform, handle: string): string {
  return `${addresses[platform]}${encodeURIComponent(handle)}`;
}
