// Constants built into the page, and the address of stored images.

export const APP_VERSION = "0.4.9";
export const BUILD_ID = "cafcb7c";

const DEFAULT_MEDIA_BASE = "https://media.tivra.app";

let mediaBase = DEFAULT_MEDIA_BASE;

export function setMediaBaseUrl(base: string = (import.meta.env.VITE_MEDIA_BASE_URL as string | undefined) ?? DEFAULT_MEDIA_BASE): void {
  mediaBase = base.replace(/\/+$/, "");
}

/** The origin stored images are served from, without a trailing slash. */
export function mediaBaseUrl(): string {
  return mediaBase;
}

// Private keys never become public addresses: "private/<…>" and a business's
// "business/<id>/supplier-invoices/…".
function isPrivateKey(key: string): boolean {
  const segments = key.split("/");
  if (segments[0] === "private" && segments.length > 1) return true;
  return segments[0] === "business" && segments[2] === "supplier-invoices";
}

/** The address of a stored image: absolute addresses stay, keys join the base. */
export function mediaUrl(key: string | null | undefined): string {
  if (!key) return "";
  if (/^https?:\/\//.test(key)) return key;
  const relative = key.replace(/^\/+/, "");
  if (relative === "" || isPrivateKey(relative)) return "";
  return `${mediaBase}/${relative}`;
}
