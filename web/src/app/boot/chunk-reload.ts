// Loading page scripts on demand. A script that fails to arrive because of
// the network (a new version replaced the files, a dropped connection) makes
// the page reload itself once for that failure; a second time it is shown.
import { safeSessionStorage } from "../../domain/lib/storage";

// The browsers' own words for a module script that did not arrive. They give
// such a failure no code and no type of its own: it is a TypeError, as is any
// TypeError the module throws while it runs, so the words are all there is.
const NETWORK_FAILURES = [
  "Failed to fetch dynamically imported module",
  "error loading dynamically imported module",
  "Importing a module script failed",
];

export const RELOAD_FLAG_PREFIX = "tivra.chunkReload:";

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : typeof error === "string" ? error : "";
}

export function isNetworkModuleError(error: unknown): boolean {
  const message = messageOf(error);
  return NETWORK_FAILURES.some((start) => message.startsWith(start));
}

export interface ReloadEnvironment {
  storage: Storage | undefined;
  reload: () => void;
}

const defaultEnvironment = (): ReloadEnvironment => ({
  storage: safeSessionStorage(),
  reload: () => window.location.reload(),
});

/**
 * True when the page is reloading for this failure. The flag lives in the
 * tab's own storage; where it cannot be kept the page does not reload, since
 * nothing would stop the next failure from reloading again.
 */
export function reloadOnceFor(error: unknown, env: ReloadEnvironment = defaultEnvironment()): boolean {
  if (!isNetworkModuleError(error) || !env.storage) return false;
  const key = RELOAD_FLAG_PREFIX + messageOf(error);
  try {
    if (env.storage.getItem(key) !== null) return false;
    env.storage.setItem(key, "1");
  } catch {
    return false;
  }
  env.reload();
  return true;
}

/** Wraps a dynamic import: the first network failure reloads, others throw. */
export function loadPage<T>(load: () => Promise<T>, env?: ReloadEnvironment): Promise<T> {
  return load().catch((error: unknown) => {
    // While the page reloads, this load neither settles nor shows an error.
    if (reloadOnceFor(error, env)) return new Promise<T>(() => {});
    throw error;
  });
}
