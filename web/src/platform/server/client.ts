// The page's client for the server, typed by the contract's procedures; the
// page makes its one client at start (app/page-context) with the session's
// request headers. The request machinery behind it (batch-client.ts) loads
// with the first call, so the first screen is drawn without waiting for it;
// every call waits for that one load, and a load that failed is tried again
// by the next call.
import type { TRPCRequestOptions } from "@trpc/client";
import type { ProcedureInput, ProcedureName, ProcedureOutput, Procedures } from "../../../../contract/server";
import { lazyModule } from "../shell/lazy";
import type { ServerClientOptions } from "./batch-client";
import { deferredServerClient } from "./deferred-client";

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

/** A client whose requests carry what `requestHeaders` says of the caller. */
export function createPageServerClient(
  options: Pick<ServerClientOptions, "requestHeaders" | "loadOfflineLink" | "sessionRefused">,
): ServerClient {
  return deferredServerClient(lazyModule(() => import("./batch-client").then(({ createServerClient }) => createServerClient(options))));
}

/**
 * A client whose requests carry no session: what a component drawn without
 * the page's objects gets, which is a test's (tests stand in for it). Only
 * the page's objects take it (see eslint.config.js).
 */
export const anonymousServer: ServerClient = createPageServerClient({});
