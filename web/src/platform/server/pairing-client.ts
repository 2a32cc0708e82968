// A client for the one call a till makes under a pairing other than the one
// it runs with: giving back a pairing it will not keep. The call carries that
// pairing's own headers and no session, goes alone rather than in a batch of
// the page's calls, and passes neither the offline link (its refusals are
// the cashier's) nor the till's fetch (which would take the server's "unknown
// terminal" for the till that is calling and unpair it).
// Imported as the batch client imports it: this module loads only with the
// unpairing code, and a dynamic import of the package here made the bundler
// split the page's entry into dozens of small scripts.
import { createTRPCClient, httpLink } from "@trpc/client";
import type { ServerClient } from "./client";
import { deferredServerClient } from "./deferred-client";
import { serverUrl } from "./address";

/** A client whose calls carry only these headers. */
export function pairingClient(headers: Record<string, string>): ServerClient {
  return deferredServerClient(async () => {
    const link = httpLink({
      url: serverUrl("/trpc"),
      headers: () => ({ "Content-Type": "application/json", ...headers }),
      // Looked up at the call, not when the client is made.
      fetch: (input, init) => fetch(input, init),
      // A call without input sends an empty object; its answer is read as it came.
      transformer: { serialize: (value: unknown) => value ?? {}, deserialize: (value: unknown) => value },
    });
    return createTRPCClient({ links: [link] }) as unknown as ServerClient;
  });
}
