// Every background loop waits for a person to sign in (page-loops.ts), so
// their code is fetched then, not with the sign-in screen: the outbox runner,
// the warm-up and the print station stay out of the page's first load. Once
// loaded, the loops follow the person themselves, sign-outs included.
import { loadPage } from "../boot/chunk-reload";
import type { PageContext } from "../page-context";

type Stop = () => void;

/** Loads and starts the page's loops at the first sign-in; the answer stops them, loaded or not. */
export function startPageLoopsOnSignIn(context: PageContext, load = () => import("./page-loops")): Stop {
  let stopped = false;
  let stopLoops: Stop | null = null;
  let loading = false;
  const startOnce = () => {
    if (loading || context.session.getState().user === null) return;
    loading = true;
    stopWatching();
    loadPage(load).then(
      ({ startPageLoops }) => {
        if (!stopped) stopLoops = startPageLoops(context);
      },
      (error: unknown) => {
        // A script that did not arrive a second time is reported, and the
        // next change of person tries again.
        loading = false;
        context.errors.report(
          "unhandled_rejection",
          `the background loops did not load: ${error instanceof Error ? error.message : String(error)}`,
        );
        if (!stopped) stopWatching = context.session.subscribe(startOnce);
      },
    );
  };
  let stopWatching: Stop = context.session.subscribe(startOnce);
  startOnce();
  return () => {
    stopped = true;
    stopWatching();
    stopLoops?.();
  };
}
