// The HTTP function under the batch link: every answer is timed for the
// connectivity monitor and read for the update header; a request that got
// no answer becomes a transport failure.
import { markAnswered, markUnreachable } from "./connectivity";
import { ServerCallError } from "./call-error";
import { readUpdateHeader } from "./update-requirement";

export type FetchFunction = (input: RequestInfo | URL, init?: RequestInit) => Promise<Response>;

export interface ServerFetchEnvironment {
  fetch: FetchFunction;
  now: () => number;
  answered: (ms: number) => void;
  unreachable: () => void;
}

export const TRANSPORT_FAILURE_TEXT = "The server could not be reached.";

export const UNREADABLE_ANSWER_TEXT = "Unable to transform response from server";

// A body that is not JSON (a proxy's error page, a cut-off answer) fails
// every call of the batch in the same words as an answer of the wrong shape,
// not with the parser's own message.
function withReadableFailure(response: Response): Response {
  const json = response.json.bind(response);
  response.json = () =>
    json().catch((cause: unknown) => {
      throw new ServerCallError(UNREADABLE_ANSWER_TEXT, { cause });
    });
  return response;
}

export function createServerFetch(overrides: Partial<ServerFetchEnvironment> = {}): FetchFunction {
  const env: ServerFetchEnvironment = {
    fetch: (input, init) => globalThis.fetch(input, init),
    now: () => performance.now(),
    answered: markAnswered,
    unreachable: markUnreachable,
    ...overrides,
  };
  return async (input, init) => {
    const started = env.now();
    let response: Response;
    try {
      response = await env.fetch(input, init);
    } catch (cause) {
      // a call given up by the page says nothing about the server
      if (init?.signal?.aborted) throw cause;
      env.unreachable();
      throw new ServerCallError(TRANSPORT_FAILURE_TEXT, { transport: true, cause });
    }
    env.answered(env.now() - started);
    readUpdateHeader(response);
    return withReadableFailure(response);
  };
}
