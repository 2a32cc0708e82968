// Constants built into the page, and the address of stored images.
import { mediaAddress } from "../../domain/lib/media-address";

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

/** The address of a stored image: absolute addresses stay, keys join the base, private keys give none. */
export function mediaUrl(key: string | null | undefined): string {
  return mediaAddress(mediaBase, key);
}
