// Server-sent events read over fetch. EventSource cannot send headers, so the
// access token would have to ride in the address, where logs and proxies keep
// it; over fetch it goes in the Authorization header. A stream is blocks of
// "field: value" lines ended by a blank line: "data:" lines are joined by
// newlines, "event:" and "id:" name and number the block, ":" starts a
// comment, and a block without data is nothing. Chunks may cut a line (or a
// CR LF) anywhere; the parser keeps the unfinished part for the next chunk.
import type { FetchFunction } from "./till-fetch";

export interface StreamBlock {
  event: string | null;
  data: string;
  id: string | null;
}

/** Turns a stream's text, chunk by chunk, into its finished blocks. */
export class StreamBlockParser {
  private rest = "";
  private skipLineFeed = false;
  private data: string[] = [];
  private event: string | null = null;
  private id: string | null = null;

  /** The blocks a chunk finishes. */
  push(chunk: string): StreamBlock[] {
    const blocks: StreamBlock[] = [];
    let text = chunk;
    if (this.skipLineFeed && text.startsWith("\n")) text = text.slice(1);
    this.skipLineFeed = false;
    text = this.rest + text;
    let start = 0;
    for (let at = 0; at < text.length; at++) {
      const char = text[at];
      if (char !== "\n" && char !== "\r") continue;
      const block = this.line(text.slice(start, at));
      if (block) blocks.push(block);
      if (char === "\r") {
        if (at + 1 === text.length) this.skipLineFeed = true;
        else if (text[at + 1] === "\n") at++;
      }
      start = at + 1;
    }
    this.rest = text.slice(start);
    return blocks;
  }

  // One line; a blank one ends the block.
  private line(line: string): StreamBlock | null {
    if (line === "") return this.finish();
    if (line.startsWith(":")) return null;
    const colon = line.indexOf(":");
    const field = colon < 0 ? line : line.slice(0, colon);
    const raw = colon < 0 ? "" : line.slice(colon + 1);
    const value = raw.startsWith(" ") ? raw.slice(1) : raw;
    if (field === "data") this.data.push(value);
    else if (field === "event") this.event = value;
    else if (field === "id" && !value.includes("\0")) this.id = value;
    return null;
  }

  private finish(): StreamBlock | null {
    const block = this.data.length > 0 ? { event: this.event, data: this.data.join("\n"), id: this.id } : null;
    this.data = [];
    this.event = null;
    this.id = null;
    return block;
  }
}

export interface JsonEvent {
  event: string;
  data: unknown;
}

/** A block with an event name and JSON data; null for a block lacking either or whose data is not JSON. */
export function jsonEvent(block: StreamBlock): JsonEvent | null {
  if (!block.event) return null;
  try {
    return { event: block.event, data: JSON.parse(block.data) as unknown };
  } catch {
    return null;
  }
}

/** Reads a body to its end, handing on each block as it is finished; the last, unfinished one is dropped. */
export async function readStreamBlocks(body: ReadableStream<Uint8Array>, onBlock: (block: StreamBlock) => void): Promise<void> {
  const reader = body.getReader();
  const decoder = new TextDecoder();
  const parser = new StreamBlockParser();
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      for (const block of parser.push(decoder.decode(value, { stream: true }))) onBlock(block);
    }
    for (const block of parser.push(decoder.decode())) onBlock(block);
  } finally {
    reader.releaseLock();
  }
}

export interface StreamRequest {
  /** The full address; it never carries the token. */
  url: string;
  method?: "GET" | "POST";
  /** A JSON body, for a POST. */
  body?: string;
  /** The page's session token, read at each request so that a renewed one is used. */
  accessToken: () => string | null;
  /** The headers every request of the page carries (client, version, kind). */
  sharedHeaders?: () => Record<string, string>;
  fetch: FetchFunction;
  signal?: AbortSignal;
}

export type StreamOutcome =
  /** The stream ended from the server's side. */
  | { kind: "ended" }
  /** The server answered with a status other than success. */
  | { kind: "refused"; status: number; body: string; authorization: string | null }
  /** No answer, or the stream broke. */
  | { kind: "broken"; error: unknown }
  /** The caller aborted it. */
  | { kind: "aborted" };

export function streamHeaders(request: Pick<StreamRequest, "accessToken" | "sharedHeaders" | "body">): Record<string, string> {
  const token = request.accessToken();
  return {
    ...request.sharedHeaders?.(),
    Accept: "text/event-stream",
    ...(request.body !== undefined ? { "Content-Type": "application/json" } : {}),
    ...(token ? { Authorization: `Bearer ${token}` } : {}),
  };
}

/**
 * One request of a stream: calls `onOpen` once the server answers with
 * success, hands on its blocks, and says how it ended. It never throws: a
 * failure is an outcome.
 */
export async function fetchStreamBlocks(
  request: StreamRequest,
  onBlock: (block: StreamBlock) => void,
  onOpen: () => void = () => undefined,
): Promise<StreamOutcome> {
  const headers = streamHeaders(request);
  const aborted = () => request.signal?.aborted === true;
  try {
    const response = await request.fetch(request.url, {
      method: request.method ?? "GET",
      headers,
      body: request.body,
      signal: request.signal,
      cache: "no-store",
    });
    if (!response.ok) {
      const body = await response.text().catch(() => "");
      return { kind: "refused", status: response.status, body, authorization: headers.Authorization ?? null };
    }
    if (!response.body) return { kind: "broken", error: new TypeError("the answer has no body") };
    onOpen();
    await readStreamBlocks(response.body, (block) => {
      if (!aborted()) onBlock(block);
    });
    return aborted() ? { kind: "aborted" } : { kind: "ended" };
  } catch (error) {
    return aborted() ? { kind: "aborted" } : { kind: "broken", error };
  }
}
