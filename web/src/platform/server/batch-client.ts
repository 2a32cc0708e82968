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
import type { ClientErrorReporter } from "../errors/client-errors";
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
  /** Where the page's offline link reports the till's refusals. */
  errors?: Pick<ClientErrorReporter, "reportOnce">;
  /** The offline link, placed between the domain errors and the batch link; the page's own unless given (null: none). */
  offlineLink?: TRPCLink<AnyTRPCRouter> | null;
  maxUrlLength?: number;
}

export function createServerClient(options: ServerClientOptions = {}): ServerClient {
  const links: TRPCLink<AnyTRPCRouter>[] = [domainErrorLink()];
  // ---- the offline link goes here: it answers the till's own procedures
  // locally while the server is out of reach ----
  const offlineLink = options.offlineLink === undefined ? pageOfflineLink(options.errors ?? unreported) : options.offlineLink;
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

// The page's offline link, made from the page's own modules, loads with the
// first call, beside this chunk rather than in it.
const pageOfflineLink = (errors: Pick<ClientErrorReporter, "reportOnce">) =>
  lazyLink(async () => (await import("./offline-link-defaults")).pageOfflineLink(errors));

// A client made without a reporter (a test's) keeps the till's refusals to itself.
const unreported: Pick<ClientErrorReporter, "reportOnce"> = { reportOnce: () => false };
