import { beforeEach, describe, expect, it, vi } from "vitest";
import { screen } from "@testing-library/react";
import { useSessionStore } from "../../platform/session/session-store";
import { renderAt } from "../../test/test-routing";
import { TillSignInPage } from "./till-sign-in-page";

const identity = vi.hoisted(() => ({
  state: { terminal: null as unknown, hydrated: false, unreadable: false, error: null as string | null },
}));
vi.mock("../../platform/terminal/identity", () => ({ useTerminalIdentity: () => identity.state, loadTerminalIdentity: async () => null }));
vi.mock("../../platform/server/client", () => ({
  anonymousServer: { auth: { posTerminalUsers: { query: () => new Promise(() => {}) } } },
}));
vi.mock("../../platform/locale/locale-switcher", () => ({ LocaleSwitcher: () => null }));
vi.mock("./pairing/unpair-link", () => ({ UnpairDeviceLink: () => null }));

const terminal = {
  terminalId: "t",
  terminalSecret: "s",
  businessId: "b",
  businessName: "Demo Market",
  registerId: null,
  pairedServerUrl: null,
};
const open = () => renderAt("/login", { "/login": () => <TillSignInPage /> }, ["/pair", "/"]);

beforeEach(() => useSessionStore.getState().clearAuth());

describe("till sign-in page", () => {
  it.each([
    ["draws nothing while the identity is read", { terminal: null, hydrated: false, unreadable: false, error: null }, "/login"],
    ["pairs a till that holds no identity", { terminal: null, hydrated: true, unreadable: false, error: null }, "/pair"],
    [
      "keeps an unreadable till off the pairing screen",
      { terminal: null, hydrated: false, unreadable: true, error: "disk I/O error" },
      "/login",
    ],
    ["signs in on a paired till", { terminal, hydrated: true, unreadable: false, error: null }, "/login"],
  ])("%s", async (_case, state, path) => {
    identity.state = state;
    const router = await open();
    expect(router.state.location.pathname).toBe(path);
    const text = document.body.textContent ?? "";
    if (state.unreadable) expect(text).toContain("disk I/O error");
    else if (state.terminal) expect(screen.getByText("Paired to \u2068Demo Market\u2069")).toBeTruthy();
    else if (path === "/login") expect(text).toBe("");
  });

  it("sends a session already signed in to the landing", async () => {
    identity.state = { terminal, hydrated: true, unreadable: false, error: null };
    useSessionStore.setState({ token: "tok", isRestoringSession: false });
    const router = await open();
    expect(router.state.location.pathname).toBe("/");
  });
});
