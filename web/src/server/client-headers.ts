// The headers that tell the server which page, version and kind of app is
// calling. The client id is made once per page start.
import { APP_VERSION } from "../config/build";
import { appKind } from "../shell/platform";

export const TILL_CAPABILITIES = ["kitchen-after-payment"] as const;

/** A version-4 UUID, from the platform when it has one. */
export function randomUuid(): string {
  if (typeof crypto.randomUUID === "function") return crypto.randomUUID();
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  bytes[6] = (bytes[6]! & 0x0f) | 0x40;
  bytes[8] = (bytes[8]! & 0x3f) | 0x80;
  const hex = Array.from(bytes, (byte) => byte.toString(16).padStart(2, "0")).join("");
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

export const CLIENT_ID = randomUuid();

export function clientHeaders(): Record<string, string> {
  return {
    "x-tivra-client": CLIENT_ID,
    "x-tivra-app-version": APP_VERSION,
    "x-tivra-app-kind": appKind(),
    "x-tivra-till-can": TILL_CAPABILITIES.join(","),
  };
}
