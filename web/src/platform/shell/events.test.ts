import { describe, expect, it, vi } from "vitest";
import { listenShellEvent, subscribeShellEvent } from "./events";
import { installFakeShell, settle } from "../../test/fake-shell";

describe("shell events", () => {
  it("hands the payload to the handler and stops after unsubscribe", async () => {
    const shell = installFakeShell();
    const heard: unknown[] = [];
    const stop = await listenShellEvent("tivra://display-size", (payload) => heard.push(payload));
    shell.emit("tivra://display-size", 110);
    stop();
    await settle();
    shell.emit("tivra://display-size", 125);
    expect(heard).toEqual([110]);
    expect(shell.listenerCount("tivra://display-size")).toBe(0);
  });

  it("applies an unsubscribe that arrives before the subscription finished", async () => {
    const shell = installFakeShell();
    shell.holdListen = true;
    const handler = vi.fn();
    const stop = subscribeShellEvent("tivra://open-about", handler);
    stop();
    shell.finishListens();
    await settle();
    expect(shell.listenerCount("tivra://open-about")).toBe(0);
    shell.emit("tivra://open-about", null);
    expect(handler).not.toHaveBeenCalled();
  });

  it("delivers once subscribed and keeps a second stop harmless", async () => {
    const shell = installFakeShell();
    const handler = vi.fn();
    const stop = subscribeShellEvent("print-job-update", handler);
    await settle();
    shell.emit("print-job-update", { id: "j1" });
    stop();
    stop();
    await settle();
    shell.emit("print-job-update", { id: "j2" });
    expect(handler.mock.calls).toEqual([[{ id: "j1" }]]);
  });

  it("does nothing in a browser tab", async () => {
    const handler = vi.fn();
    const stop = await listenShellEvent("tivra://display-size", handler);
    expect(() => stop()).not.toThrow();
    expect(handler).not.toHaveBeenCalled();
  });

  it("writes a refused subscription to the console instead of throwing", async () => {
    installFakeShell();
    window.__TIVRA__ = { ...window.__TIVRA__!, listen: () => Promise.reject("not permitted") };
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const stop = subscribeShellEvent("tivra://update-state", vi.fn());
    await settle();
    expect(warn).toHaveBeenCalledWith("[shell] could not listen to tivra://update-state", "not permitted");
    expect(() => stop()).not.toThrow();
  });
});
