import { describe, expect, it, vi } from "vitest";
import { createClientErrorReporter, type ClientErrorReporter } from "./client-errors";
import { installClientErrorReporter } from "./install";
import { installStallDetector, type StallEnvironment } from "./stall-detector";

function testReporter() {
  vi.spyOn(console, "error").mockImplementation(() => {});
  return createClientErrorReporter({ fetch: vi.fn(async () => new Response(null, { status: 200 })), log: () => {} });
}

describe("global handlers", () => {
  it("reports uncaught errors and rejections, not the resize-observer notices", () => {
    const reporter = testReporter();
    installClientErrorReporter(window, reporter);
    window.dispatchEvent(new ErrorEvent("error", { message: "ResizeObserver loop limit exceeded" }));
    window.dispatchEvent(new ErrorEvent("error", { message: "ResizeObserver loop completed with undelivered notifications." }));
    window.dispatchEvent(new ErrorEvent("error", { message: "Uncaught", error: new TypeError("x is undefined") }));
    window.dispatchEvent(new ErrorEvent("error", { message: "Script error." }));
    const rejection = new Event("unhandledrejection") as PromiseRejectionEvent;
    Object.defineProperty(rejection, "reason", { value: new Error("load failed") });
    window.dispatchEvent(rejection);
    expect(reporter.readQueue().map((r) => [r.kind, r.message])).toEqual([
      ["uncaught_error", "x is undefined"],
      ["uncaught_error", "Script error."],
      ["unhandled_rejection", "load failed"],
    ]);
    reporter.stop();
  });
});

describe("stalled-screen detector", () => {
  function setup(reporter: ClientErrorReporter) {
    let now = 0;
    const frames: (() => void)[] = [];
    const env: StallEnvironment = {
      now: () => now,
      nextFrame: (draw) => frames.push(draw),
      visibility: () => "visible",
      focused: () => true,
    };
    const input = document.body.appendChild(document.createElement("input"));
    const stop = installStallDetector(document, reporter, env);
    const type = (after: number, target: Element = input) => {
      target.dispatchEvent(new KeyboardEvent("keydown", { key: "a", bubbles: true }));
      now += after;
      frames.shift()?.();
    };
    return { type, stop, input, advance: (ms: number) => (now += ms) };
  }

  it("reports a frame drawn a second or more after typing, once per five minutes", () => {
    const reporter = testReporter();
    const { type, stop, input, advance } = setup(reporter);
    type(999);
    type(1250);
    type(5000);
    advance(300_000);
    type(1000);
    type(4000, document.body);
    const records = reporter.readQueue();
    expect(records.map((r) => r.message)).toEqual([
      "The screen was not redrawn for 1250 ms after a key was typed into a field",
      "The screen was not redrawn for 1000 ms after a key was typed into a field",
    ]);
    expect(JSON.parse(records[0]!.detail!)).toEqual({
      drawnAfterMs: 1250,
      atTyping: { visibility: "visible", focused: true },
      atDraw: { visibility: "visible", focused: true },
      field: "input",
    });
    stop();
    input.remove();
    reporter.stop();
  });
});
