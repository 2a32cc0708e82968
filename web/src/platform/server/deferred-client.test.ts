import { describe, expect, it, vi } from "vitest";
import type { ServerClient } from "./client";
import { deferredServerClient } from "./deferred-client";

// The real client's shape: nested objects whose leaves are called with the
// client part as `this`.
function fakeClient() {
  const calls: unknown[] = [];
  const list = {
    query(this: unknown, ...args: unknown[]) {
      calls.push({ self: this === list, args });
      return Promise.resolve(["tile"]);
    },
  };
  return { client: { auth: { posTerminalUsers: list } } as unknown as ServerClient, calls };
}

describe("the deferred server client", () => {
  it("loads the client once, on the first call, and passes each call on with its arguments", async () => {
    const { client, calls } = fakeClient();
    const load = vi.fn(async () => client);
    const server = deferredServerClient(load);
    expect(load).not.toHaveBeenCalled();
    const answers = await Promise.all([
      server.auth.posTerminalUsers.query(undefined as never),
      server.auth.posTerminalUsers.query(undefined as never, { signal: undefined }),
    ]);
    expect(answers).toEqual([["tile"], ["tile"]]);
    expect(calls).toEqual([
      { self: true, args: [undefined] },
      { self: true, args: [undefined, { signal: undefined }] },
    ]);
  });

  it("is no promise itself, so awaiting a part of it calls nothing", async () => {
    const load = vi.fn(async () => fakeClient().client);
    const server = deferredServerClient(load);
    expect(typeof (await server.auth)).toBe("function");
    expect(load).not.toHaveBeenCalled();
  });

  it("fails the call when the client cannot load, and the load is the caller's to try again", async () => {
    const { client } = fakeClient();
    const load = vi.fn().mockRejectedValueOnce(new TypeError("Failed to fetch dynamically imported module")).mockResolvedValue(client);
    const server = deferredServerClient(load);
    await expect(server.auth.posTerminalUsers.query(undefined as never)).rejects.toThrow("Failed to fetch dynamically imported module");
    await expect(server.auth.posTerminalUsers.query(undefined as never)).resolves.toEqual(["tile"]);
  });
});
