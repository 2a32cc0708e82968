// The page's one request client for the server: the chain of links, the
// typed encoding and the headers of every request.
import { createTRPCClient, httpBatchLink, type TRPCLink } from "@trpc/client";
import type { AppRouter } from "../../../tools/fake-server/src/contract";
import { serverUrl } from "./address";
import { clientHeaders } from "./client-headers";
import { domainErrorLink } from "./domain-errors";
import { createServerFetch, type FetchFunction } from "./server-fetch";
import { sessionRequestHeaders } from "./session-hooks";
import { typedJson } from "./typed-json";

// Servers commonly refuse addresses past 8 KiB with 414, which would fail
// every call of the batch; the batch link splits a batch below this length.
export const MAX_BATCH_URL_LENGTH = 4000;

export interface ServerClientOptions {
  url?: string;
  fetch?: FetchFunction;
  headers?: () => Record<string, string>;
  /** The offline link, placed between the domain errors and the batch link. */
  offlineLink?: TRPCLink<AppRouter>;
  maxUrlLength?: number;
}

export function createServerClient(options: ServerClientOptions = {}) {
  const links: TRPCLink<AppRouter>[] = [domainErrorLink<AppRouter>()];
  // ---- the offline link goes here: it answers the till's own procedures
  // locally while the server is out of reach ----
  if (options.offlineLink) links.push(options.offlineLink);
  links.push(
    httpBatchLink({
      url: options.url ?? serverUrl("/trpc"),
      transformer: typedJson,
      fetch: options.fetch ?? createServerFetch(),
      headers: async () => ({ ...clientHeaders(), ...(await sessionRequestHeaders()), ...options.headers?.() }),
      maxURLLength: options.maxUrlLength ?? MAX_BATCH_URL_LENGTH,
    }),
  );
  return createTRPCClient<AppRouter>({ links });
}

export type ServerClient = ReturnType<typeof createServerClient>;

export const server: ServerClient = createServerClient();
