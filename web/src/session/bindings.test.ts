import "fake-indexeddb/auto";
import { afterEach, describe, expect, it } from "vitest";
import { sessionRequestHeaders } from "../server/session-hooks";
import { clearTerminalIdentity, saveTerminalIdentity } from "../terminal/identity";
import "./bindings";
import { useSessionStore } from "./session-store";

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
    expect(sessionRequestHeaders()).toEqual({});
    await saveTerminalIdentity(terminal);
    useSessionStore.getState().setAuth("tok.en.x", user, "refresh", "terminal");
    expect(sessionRequestHeaders()).toEqual({
      Authorization: "Bearer tok.en.x",
      "x-pos-terminal-id": "term_1",
      "x-pos-terminal-secret": "s3cret",
    });
    useSessionStore.getState().setAuth("tok.en.y", user, "refresh", "web");
    expect(sessionRequestHeaders()).toEqual({ Authorization: "Bearer tok.en.y" });
  });
});
