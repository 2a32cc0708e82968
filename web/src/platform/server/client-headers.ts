// The headers that tell the server which page, version and kind of app is
// calling. The client id is made once per page start.
import { APP_VERSION } from "../config/build";
import { appKind } from "../shell/platform";
import { randomUuid } from "../../domain/lib/random-id";

export const TILL_CAPABILITIES = ["kitchen-after-payment"] as const;

export const CLIENT_ID = randomUuid();

export function clientHeaders(): Record<string, string> {
  return {
    "x-tivra-client": CLIENT_ID,
    "x-tivra-app-version": APP_VERSION,
    "x-tivra-app-kind": appKind(),
    "x-tivra-till-can": TILL_CAPABILITIES.join(","),
  };
}
