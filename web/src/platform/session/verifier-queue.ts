// The till's PIN-store commands run on a worker pool, so two calls sent one
// after the other may finish in either order. A clear sent at sign-out must
// not land after the next person's PIN was kept: every call the session makes
// goes through this one queue and waits for the one before.
import { isDesktop } from "../shell/platform";

let tail: Promise<unknown> = Promise.resolve();

/** Runs `work` after every earlier queued call; outside the till it is skipped. */
export function queueVerifierWork<T>(work: () => Promise<T>): Promise<T | undefined> {
  if (!isDesktop()) return Promise.resolve(undefined);
  const next = tail.then(work, work);
  tail = next.catch(() => undefined);
  return next;
}
