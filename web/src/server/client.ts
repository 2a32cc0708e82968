// The page's one request client for the server: the chain of links, the
// typed encoding and the headers of every request.
import { createTRPCClient, httpBatchLink, type TRPCLink, type TRPCRequestOptions } from "@trpc/client";
import type { AnyTRPCRouter } from "@trpc/server";
import type { ProcedureInput, ProcedureName, ProcedureOutput, Procedures } from "../../../contract/server";
import { serverUrl } from "./address";
import { clientHeaders } from "./client-headers";
import { domainErrorLink } from "./domain-errors";
import { createServerFetch, type FetchFunction } from "./server-fetch";
import { sessionRequestHeaders } from "./session-hooks";
import { typedJson } from "./typed-json";

// Servers commonly refuse addresses past 8 KiB with 414, which would fail
// every call of the batch; the batch link splits a batch below this length.
export const MAX_BATCH_URL_LENGTH = 4000;

// One procedure as the page calls it: `query` or `mutate`, by its kind.
type Call<P extends ProcedureName> = Procedures[P]["kind"] extends "query"
  ? { query(input: ProcedureInput<P>, options?: TRPCRequestOptions): Promise<ProcedureOutput<P>> }
  : { mutate(input: ProcedureInput<P>, options?: TRPCRequestOptions): Promise<ProcedureOutput<P>> };

// "pos.register.list" as `{ pos: { register: { list: … } } }`.
type Nested<Path extends string, Leaf> = Path extends `${infer Head}.${infer Rest}`
  ? { [K in Head]: Nested<Rest, Leaf> }
  : { [K in Path]: Leaf };

type Joined<U> = (U extends unknown ? (part: U) => void : never) extends (part: infer All) => void ? All : never;

/** The server's procedures, as the contract names them, by their dotted paths. */
export type ServerClient = Joined<{ [P in ProcedureName]: Nested<P, Call<P>> }[ProcedureName]>;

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
      fetch: options.fetch ?? createServerFetch(),
      headers: async () => ({ ...clientHeaders(), ...(await sessionRequestHeaders()), ...options.headers?.() }),
      maxURLLength: options.maxUrlLength ?? MAX_BATCH_URL_LENGTH,
    }),
  );
  // The client is a proxy that turns any path into a call; the contract,
  // not the server's code, says which paths and records there are.
  return createTRPCClient<AnyTRPCRouter>({ links }) as unknown as ServerClient;
}

export const server: ServerClient = createServerClient();
