// What the offline link and its parking steps both read: the envelope an
// answer travels in, and the procedures after which the server's held order
// is copied to the till.
import type { TRPCClientError } from "@trpc/client";
import type { OperationResultEnvelope } from "@trpc/client";
import type { AnyTRPCRouter } from "@trpc/server";
import { proceduresRouted } from "./procedure-routes";

export type Envelope = OperationResultEnvelope<unknown, TRPCClientError<AnyTRPCRouter>>;

/** After these the server's held order is copied to the till. */
export const COPY_KEEPING_PROCEDURES = proceduresRouted((r) => r.keepsCopy === true);

export function dataOf(envelope: Envelope): unknown {
  return "data" in envelope.result ? envelope.result.data : undefined;
}

export function answer(data: unknown): Envelope {
  return { result: { type: "data", data } };
}
