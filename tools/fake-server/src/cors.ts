// Which page origins may call the server from a browser, and the headers that
// tell the browser so.
import type { ServerResponse } from "node:http";

const pageOrigin = /^(http:\/\/(127\.0\.0\.1|localhost)(:\d{1,5})?|tivra:\/\/localhost)$/;

export const allowedRequestHeaders = [
  "content-type",
  "authorization",
  "x-tivra-client",
  "x-tivra-app-version",
  "x-tivra-app-kind",
  "x-tivra-till-can",
  "x-pos-terminal-id",
  "x-pos-terminal-secret",
  "trpc-accept",
];

export function isPageOrigin(origin: string | undefined): origin is string {
  return origin !== undefined && pageOrigin.test(origin);
}

/** Adds the answer headers for a page origin; other origins get none, so the browser keeps the answer from them. */
export function addCorsHeaders(res: ServerResponse, origin: string | undefined): void {
  res.setHeader("Vary", "Origin");
  if (!isPageOrigin(origin)) return;
  res.setHeader("Access-Control-Allow-Origin", origin);
  res.setHeader("Access-Control-Expose-Headers", "x-tivra-till-update");
}

/** Answers a preflight: 204 with what the page may send, or 403 for an origin that is not a page's. */
export function answerPreflight(res: ServerResponse, origin: string | undefined): void {
  addCorsHeaders(res, origin);
  if (!isPageOrigin(origin)) {
    res.writeHead(403, { "content-type": "text/plain; charset=utf-8" }).end("This origin may not call the server.");
    return;
  }
  res.writeHead(204, {
    "Access-Control-Allow-Methods": "GET, POST, OPTIONS",
    "Access-Control-Allow-Headers": allowedRequestHeaders.join(", "),
    "Access-Control-Max-Age": "600",
  });
  res.end();
}
