// The request client for the server: the chain of links, the typed encoding
// and the headers of every request. The page's one client (client.ts) loads
// it with the first call.
import { createTRPCClient, httpBatchLink, TRPCClientError, type OperationLink, type TRPCLink } from "@trpc/client";
import type { AnyTRPCRouter } from "@trpc/server";
import { observable } from "@trpc/server/observable";
import { lazyModule } from "../shell/lazy";
import { serverUrl } from "./address";
import { clientHeaders } from "./client-headers";
import { domainErrorLink } from "./domain-errors";
import { createTillFetch, type FetchFunction } from "./till-fetch";
import { typedJson } from "./typed-json";
import type { ServerClient } from "./client";

// Servers commonly refuse addresses past 8 KiB with 414, which would fail
// every call of the batch; the batch link splits a batch below this length.
export const MAX_BATCH_URL_LENGTH = 4000;

export interface ServerClientOptions {
  url?: string;
  fetch?: FetchFunction;
  headers?: () => Record<string, string>;
  /**
   * Who is calling: the access token and, on a paired till, the terminal.
   * A request waits for them, so that one sent at page start is signed like
   * every later one. None unless given.
   */
  requestHeaders?: () => Promise<Record<string, string>>;
  /** Hears of each answer that refused the session, with the Authorization header its request carried. */
  sessionRefused?: (authorization: string | null) => void;
  /**
   * The offline link, placed between the domain errors and the batch link:
   * given, or loaded with the first call (the page's, made from its session
   * and terminal, which this layer does not know); none without either.
   */
  offlineLink?: TRPCLink<AnyTRPCRouter> | null;
  loadOfflineLink?: () => Promise<TRPCLink<AnyTRPCRouter>>;
  maxUrlLength?: number;
}

export function createServerClient(options: ServerClientOptions = {}): ServerClient {
  const links: TRPCLink<AnyTRPCRouter>[] = [domainErrorLink()];
  // ---- the offline link goes here: it answers the till's own procedures
  // locally while the server is out of reach ----
  const offlineLink = options.offlineLink ?? (options.loadOfflineLink ? lazyLink(options.loadOfflineLink) : null);
  if (offlineLink) links.push(offlineLink);
  links.push(
    httpBatchLink({
      url: options.url ?? serverUrl("/trpc"),
      transformer: typedJson,
      fetch: options.fetch ?? createTillFetch(options.sessionRefused ? { sessionRefused: options.sessionRefused } : {}),
      headers: async () => ({ ...clientHeaders(), ...(await options.requestHeaders?.()), ...options.headers?.() }),
      maxURLLength: options.maxUrlLength ?? MAX_BATCH_URL_LENGTH,
    }),
  );
  // The client is a proxy that turns any path into a call; the contract,
  // not the server's code, says which paths and records there are.
  return createTRPCClient<AnyTRPCRouter>({ links }) as unknown as ServerClient;
}

/** A link loaded with the first call it sees; every call waits for that one load. */
function lazyLink(load: () => Promise<TRPCLink<AnyTRPCRouter>>): TRPCLink<AnyTRPCRouter> {
  return (runtime) => {
    const loaded = lazyModule(async (): Promise<OperationLink<AnyTRPCRouter>> => (await load())(runtime));
    return ({ op, next }) =>
      observable((observer) => {
        let inner: { unsubscribe: () => void } | null = null;
        let closed = false;
        loaded().then(
          (link) => {
            if (!closed) inner = link({ op, next }).subscribe(observer);
          },
          (error: unknown) => observer.error(TRPCClientError.from(error as Error)),
        );
        return () => {
          closed = true;
          inner?.unsubscribe();
        };
      });
  };
}
