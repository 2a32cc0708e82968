// An outside AI app's approval address ("/connect?…"), kept in the tab's
// storage while the person signs in, and taken back once afterwards.
import { safeSessionStorage } from "../../domain/lib/storage";

export const CONNECT_RETURN_KEY = "tivra.connectReturn";

const isApprovalPath = (path: string) => path.startsWith("/connect?");

/** Remembers the path when it is an approval request; anything else is ignored. */
export function rememberConnectReturn(path: string, storage: Storage | undefined = safeSessionStorage()): void {
  if (!isApprovalPath(path)) return;
  try {
    storage?.setItem(CONNECT_RETURN_KEY, path);
  } catch {
    // The approval request is asked again after signing in.
  }
}

/** The remembered approval address, taken once; only an address of "/connect" itself. */
export function takeConnectReturn(storage: Storage | undefined = safeSessionStorage()): string | null {
  let path: string | null = null;
  try {
    path = storage?.getItem(CONNECT_RETURN_KEY) ?? null;
    storage?.removeItem(CONNECT_RETURN_KEY);
  } catch {
    return null;
  }
  return path !== null && isApprovalPath(path) ? path : null;
}
