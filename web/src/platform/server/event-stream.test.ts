import { describe, expect, it } from "vitest";
import { type StreamBlock, StreamBlockParser, fetchStreamBlocks, jsonEvent } from "./event-stream";

function parseAll(chunks: string[]): StreamBlock[] {
  const parser = new StreamBlockParser();
  return chunks.flatMap((chunk) => parser.push(chunk));
}

const block = (data: string, event: string | null = null, id: string | null = null): StreamBlock => ({ event, data, id });

describe("the block parser", () => {
  it.each<[string, string, StreamBlock[]]>([
    ["one event with two data lines", 'event: text\ndata: {"delta":\ndata: "Hi"}\n\n', [block('{"delta":\n"Hi"}', "text")]],
    ["comments and unknown fields", ": keep-alive\nretry: 10\nfoo\ndata: x\n\n", [block("x")]],
    ["an id", "id: 7\ndata: x\n\n", [block("x", null, "7")]],
    ["CR LF and CR line ends", "data: a\r\n\r\ndata: b\r\rdata: c\n\n", [block("a"), block("b"), block("c")]],
    ["only one leading space taken", "data:  two\ndata:none\ndata\n\n", [block(" two\nnone\n")]],
    ["a block without data", "event: ping\n\ndata: x\n\n", [block("x")]],
    ["fields not carried into the next block", "event: a\nid: 1\ndata: x\n\ndata: y\n\n", [block("x", "a", "1"), block("y", null, null)]],
    ["an unfinished last block", "data: x\n\ndata: cut", [block("x")]],
  ])("%s", (_name, stream, blocks) => {
    expect(parseAll([stream])).toEqual(blocks);
  });

  it("gives the same blocks however the chunks cut the text", () => {
    const stream = 'event: meta\r\ndata: {"conversationId":"c1"}\r\n\r\n: ping\r\nevent: text\r\ndata: {"delta":"é"}\r\n\r\n';
    const whole = parseAll([stream]);
    expect(whole).toHaveLength(2);
    for (let cut = 1; cut < stream.length; cut++) expect(parseAll([stream.slice(0, cut), stream.slice(cut)])).toEqual(whole);
    expect(parseAll([...stream])).toEqual(whole);
  });
});

describe("JSON events", () => {
  it.each<[StreamBlock, unknown]>([
    [block('{"delta":\n"Hi"}', "text"), { event: "text", data: { delta: "Hi" } }],
    [block('{"delta":"Hi"}'), null],
    [block("{not json", "text"), null],
    [block("", "done"), null],
  ])("%j reads as %j", (read, event) => {
    expect(jsonEvent(read)).toEqual(event);
  });
});

function bodyOf(chunks: string[]): ReadableStream<Uint8Array> {
  const encoder = new TextEncoder();
  return new ReadableStream({
    start(controller) {
      for (const chunk of chunks) controller.enqueue(encoder.encode(chunk));
      controller.close();
    },
  });
}

describe("one stream request", () => {
  it("sends the session's token in the header, never in the address, and hands on the blocks", async () => {
    const calls: [string, RequestInit][] = [];
    const blocks: StreamBlock[] = [];
    const outcome = await fetchStreamBlocks(
      {
        url: "https://api.example/v1/ai/chat",
        method: "POST",
        body: JSON.stringify({ message: "hello" }),
        accessToken: () => "tok-1",
        sharedHeaders: () => ({ "x-tivra-client": "c" }),
        fetch: (url, init) => {
          calls.push([String(url), init!]);
          return Promise.resolve(new Response(bodyOf(["event: text\nda", 'ta: {"delta":"Hi"}\n\n']), { status: 200 }));
        },
      },
      (read) => blocks.push(read),
    );
    expect(outcome).toEqual({ kind: "ended" });
    expect(blocks).toEqual([block('{"delta":"Hi"}', "text")]);
    const [url, init] = calls[0]!;
    expect(url).toBe("https://api.example/v1/ai/chat");
    expect(init.headers).toEqual({
      "x-tivra-client": "c",
      Accept: "text/event-stream",
      "Content-Type": "application/json",
      Authorization: "Bearer tok-1",
    });
    expect(init.method).toBe("POST");
  });

  it("tells a refusal by its status and body, and a failed connection as broken", async () => {
    const request = { url: "https://api.example/v1/audit/stream", accessToken: () => "tok-1" };
    const refused = await fetchStreamBlocks(
      { ...request, fetch: () => Promise.resolve(new Response('{"code":"FORBIDDEN"}', { status: 403 })) },
      () => undefined,
    );
    expect(refused).toEqual({ kind: "refused", status: 403, body: '{"code":"FORBIDDEN"}', authorization: "Bearer tok-1" });
    const broken = await fetchStreamBlocks({ ...request, fetch: () => Promise.reject(new TypeError("offline")) }, () => undefined);
    expect(broken.kind).toBe("broken");
  });
});
