// The one error type that screens see for a server call, whatever failed:
// the server's refusal, an answer that could not be read, or no answer.
import type { TRPCClientError } from "@trpc/client";

export interface ServerErrorData {
  code?: string;
  httpStatus?: number;
  path?: string;
  domainCode?: string;
  domainParams?: Record<string, unknown>;
  [field: string]: unknown;
}

export interface CallErrorMarks {
  /** Made by the client itself; queries never retry it. */
  local?: boolean;
  /** The call did not leave the till. */
  neverSent?: boolean;
  /** No answer came back at all. */
  transport?: boolean;
}

export class ServerCallError extends Error {
  readonly data: ServerErrorData | null;
  readonly local: boolean;
  readonly neverSent: boolean;
  readonly transport: boolean;

  constructor(message: string, options: CallErrorMarks & { data?: ServerErrorData | null; cause?: unknown } = {}) {
    super(message, { cause: options.cause });
    this.name = "ServerCallError";
    this.data = options.data ?? null;
    this.local = options.local ?? false;
    this.neverSent = options.neverSent ?? false;
    this.transport = options.transport ?? false;
  }
}

function isErrorData(value: unknown): value is ServerErrorData {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The marks of an error made below the chain travel as the cause. */
function marksOf(error: unknown): CallErrorMarks {
  for (let at = error, depth = 0; at instanceof Error && depth < 4; at = at.cause, depth++) {
    if (at instanceof ServerCallError) return { local: at.local, neverSent: at.neverSent, transport: at.transport };
  }
  return {};
}

// Known by its name: the request library loads after the first screen
// (platform/server/client.ts), and every screen reads its errors through here.
function isClientError(error: unknown): error is TRPCClientError<never> {
  return error instanceof Error && error.name === "TRPCClientError";
}

export function toServerCallError(error: unknown): ServerCallError {
  if (error instanceof ServerCallError) return error;
  if (isClientError(error)) {
    const data = isErrorData(error.data) ? (error.data as ServerErrorData) : null;
    return new ServerCallError(error.message, { ...marksOf(error), data, cause: error });
  }
  const message = error instanceof Error ? error.message : String(error);
  return new ServerCallError(message, { local: true, cause: error });
}

export function errorCode(error: unknown): string | undefined {
  return toServerCallError(error).data?.code;
}
