// "Only the latest request's answer is shown": a preview asked again before
// the earlier answer came must not show the earlier one when it comes late.
// Each run takes a number; an answer is current only while its number is the
// last one given, and the earlier request is aborted for those that listen.

export type LatestAnswer<T> = { current: true; value: T } | { current: false };

export interface LatestRequest {
  run<T>(work: (signal: AbortSignal) => Promise<T>): Promise<LatestAnswer<T>>;
  /** Makes every answer still on its way out of date. */
  forget(): void;
}

export function latestRequest(): LatestRequest {
  let last = 0;
  let controller: AbortController | null = null;
  const forget = () => {
    last++;
    controller?.abort();
    controller = null;
  };
  return {
    async run(work) {
      forget();
      const own = last;
      const ownController = new AbortController();
      controller = ownController;
      try {
        const value = await work(ownController.signal);
        return own === last ? { current: true, value } : { current: false };
      } catch (error) {
        if (own !== last) return { current: false };
        throw error;
      }
    },
    forget,
  };
}
