import { describe, expect, it } from "vitest";
import { TRPCClientError } from "@trpc/client";
import { ServerCallError } from "../../domain/lib/call-error";
import { TillRequestTimeoutError } from "../../platform/server/till-fetch";
import { paymentFailureText } from "./payment-send";

const TIMED_OUT = "The server did not answer in time. Check the cart before trying again — it may already have gone through.";

describe("the words for a payment that did not go through", () => {
  it.each([
    ["the till gave up after its limit", TRPCClientError.from(new TillRequestTimeoutError("time-limit")), TIMED_OUT],
    ["the till gave up as the server went out of reach", TRPCClientError.from(new TillRequestTimeoutError("offline")), TIMED_OUT],
    ["no answer came", TRPCClientError.from(new ServerCallError("The server could not be reached.", { transport: true })), TIMED_OUT],
    ["the server's gateway gave up", new ServerCallError("upstream", { data: { code: "GATEWAY_TIMEOUT" } }), TIMED_OUT],
    ["the server refused it", new ServerCallError("Card declined", { data: { code: "BAD_REQUEST" } }), "Card declined"],
    ["an error without words", new ServerCallError(""), "The payment did not go through."],
  ])("%s", (_what, error, words) => {
    expect(paymentFailureText(error)).toBe(words);
  });
});
