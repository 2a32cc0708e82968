import "fake-indexeddb/auto";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useSessionStore } from "../platform/session/session-store";
import { clearTerminalIdentity, saveTerminalIdentity, terminalIdentityStore } from "../platform/terminal/identity";
import { createPageContext, serverRequestHeaders } from "./page-context";

const user = { id: "usr_1", email: "a@b.co", name: "A", role: "", roleName: "", permissions: [], vertical: null };
const terminal = {
  terminalId: "term_1",
  terminalSecret: "s3cret",
  businessId: "biz_1",
  businessName: "Demo",
  registerId: null,
  pairedServerUrl: null,
};

describe("the headers every server request carries for the session", () => {
  afterEach(async () => {
    useSessionStore.getState().clearAuth();
    await clearTerminalIdentity();
  });

  it("carries the access token, and the terminal only on a paired till outside a web session", async () => {
    expect(await serverRequestHeaders()).toEqual({});
    await saveTerminalIdentity(terminal);
    useSessionStore.getState().setAuth("tok.en.x", user, "refresh", "terminal");
    expect(await serverRequestHeaders()).toEqual({
      Authorization: "Bearer tok.en.x",
      "x-pos-terminal-id": "term_1",
      "x-pos-terminal-secret": "s3cret",
    });
    useSessionStore.getState().setAuth("tok.en.y", user, "refresh", "web");
    expect(await serverRequestHeaders()).toEqual({ Authorization: "Bearer tok.en.y" });
  });

  it("signs a request sent before the page has read its stored terminal", async () => {
    await terminalIdentityStore.save(terminal);
    // A page just started: nothing has read the identity yet.
    vi.resetModules();
    const { serverRequestHeaders: atStart } = await import("./page-context");
    const { terminalIdentityState } = await import("../platform/terminal/identity");
    expect(terminalIdentityState().hydrated).toBe(false);
    expect(await atStart()).toEqual({ "x-pos-terminal-id": "term_1", "x-pos-terminal-secret": "s3cret" });
  });
});

describe("the page's objects as the page context joins them", () => {
  afterEach(() => useSessionStore.getState().clearAuth());

  it("forgets the last person's answers when someone else signs in, and keeps them for the same person", () => {
    const { queryClient, session } = createPageContext();
    session.getState().setAuth("tok.en.a", user, "refresh", "terminal");
    queryClient.setQueryData(["auth.me"], { id: user.id });
    session.getState().setAuth("tok.en.b", user, "refresh", "terminal");
    expect(queryClient.getQueryData(["auth.me"])).toEqual({ id: user.id });
    session.getState().setAuth("tok.en.c", { ...user, id: "usr_2" }, "refresh", "terminal");
    expect(queryClient.getQueryData(["auth.me"])).toBeUndefined();
  });
});
