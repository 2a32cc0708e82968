// The request client for the server: the chain of links, the typed encoding
// and the headers of every request. The page's one client (client.ts) loads
// it with the first call.
import { createTRPCClient, httpBatchLink, type TRPCLink } from "@trpc/client";
import type { AnyTRPCRouter } from "@trpc/server";
import { serverUrl } from "./address";
import { clientHeaders } from "./client-headers";
import { domainErrorLink } from "./domain-errors";
import { createTillFetch, type FetchFunction } from "./till-fetch";
import { sessionRequestHeaders } from "./session-hooks";
import { typedJson } from "./typed-json";
import type { ServerClient } from "./client";

// Servers commonly refuse addresses past 8 KiB with 414, which would fail
// every call of the batch; the batch link splits a batch below this length.
export const MAX_BATCH_URL_LENGTH = 4000;

export interface ServerClientOptions {
  url?: string;
  fetch?: FetchFunction;
  headers?: () => Record<string, string>;
  /** The offline link, placed between the domain errors and the batch link. */
  offlineLink?: TRPCLink<AnyTRPCRouter>;
  maxUrlLength?: number;
}

export function createServerClient(options: ServerClientOptions = {}): ServerClient {
  const links: TRPCLink<AnyTRPCRouter>[] = [domainErrorLink()];
  // ---- the offline link goes here: it answers the till's own procedures
  // locally while the server is out of reach ----
  if (options.offlineLink) links.push(options.offlineLink);
  links.push(
    httpBatchLink({
      url: options.url ?? serverUrl("/trpc"),
      transformer: typedJson,
      fetch: options.fetch ?? createTillFetch(),
      headers: async () => ({ ...clientHeaders(), ...(await sessionRequestHeaders()), ...options.headers?.() }),
      maxURLLength: options.maxUrlLength ?? MAX_BATCH_URL_LENGTH,
    }),
  );
  // The client is a proxy that turns any path into a call; the contract,
  // not the server's code, says which paths and records there are.
  return createTRPCClient<AnyTRPCRouter>({ links }) as unknown as ServerClient;
}
