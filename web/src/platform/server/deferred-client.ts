// A client that stands for the real one until its first call: the page's
// client and the pairing's both make theirs on demand, so that the request
// machinery loads with the first call and not with the page.
import type { ServerClient } from "./client";

type Callable = (...args: unknown[]) => Promise<unknown>;

/** A client that makes the real one on its first call, and passes each call on to it. */
export function deferredServerClient(load: () => Promise<ServerClient>): ServerClient {
  const at = (path: readonly string[]): unknown =>
    new Proxy(() => undefined, {
      // Never a promise itself: `await` on a part of the client must not call the server.
      get: (_target, key) => (typeof key === "string" && key !== "then" ? at([...path, key]) : undefined),
      apply: async (_target, _this, args: unknown[]) => {
        let target: unknown = await load();
        for (const key of path.slice(0, -1)) target = (target as Record<string, unknown>)[key];
        const call = (target as Record<string, Callable>)[path[path.length - 1]!]!;
        return call.apply(target, args);
      },
    });
  return at([]) as ServerClient;
}
