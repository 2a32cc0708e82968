import { beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, screen } from "@testing-library/react";
import { LAST_KNOWN_MODULES_KEY } from "../../platform/access/modules";
import { useSessionStore } from "../../platform/session/session-store";
import { installFakeShell } from "../../test/fake-shell";
import { renderAt } from "../../test/test-routing";
import { CONNECT_RETURN_KEY, takeConnectReturn } from "../../platform/session/connect-return";
import { WebSignInPage } from "./web-sign-in-page";

const webLogin = vi.hoisted(() => vi.fn());
vi.mock("../../platform/server/client", () => ({ anonymousServer: { auth: { webLogin: { mutate: webLogin } } } }));
vi.mock("../../platform/locale/locale-switcher", () => ({ LocaleSwitcher: () => null }));

const signedIn = {
  accessToken: "tok",
  refreshToken: "ref",
  user: { id: "usr_9", email: "owner@demo.test", name: "Owner", role: "owner" },
  permissions: ["admin.dashboard.view"],
};

beforeEach(() => {
  webLogin.mockReset();
  useSessionStore.getState().clearAuth();
});

async function signIn(email: string, password: string) {
  fireEvent.change(screen.getByLabelText("Email"), { target: { value: email } });
  fireEvent.change(screen.getByLabelText("Password"), { target: { value: password } });
  await act(async () => {
    fireEvent.click(screen.getByRole("button", { name: "Sign In" }));
  });
}

describe("back-office sign-in", () => {
  it("inside the till goes to the pairing screen", async () => {
    installFakeShell();
    const router = await renderAt("/web-login", { "/web-login": () => <WebSignInPage /> }, ["/pair"]);
    expect(router.state.location.pathname).toBe("/pair");
  });

  it("lets a person of several businesses choose one, then signs in as a web session", async () => {
    window.localStorage.setItem(LAST_KNOWN_MODULES_KEY, JSON.stringify(["restaurant"]));
    webLogin
      .mockResolvedValueOnce({
        status: "select_business",
        businesses: [
          { id: "biz_a", name: "Demo Market", roleSlug: "owner" },
          { id: "biz_b", name: "Corner Cafe", roleSlug: "manager" },
        ],
      })
      .mockResolvedValueOnce(signedIn);
    const router = await renderAt("/web-login", { "/web-login": () => <WebSignInPage /> }, ["/"]);
    expect(screen.getByRole("link", { name: "Pair a terminal instead" }).getAttribute("href")).toBe("/pair");
    await signIn("owner@demo.test", "Secret123!");
    expect(screen.getByText("Select a business")).toBeTruthy();
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: /Corner Cafe/ }));
    });
    expect(webLogin).toHaveBeenLastCalledWith({ email: "owner@demo.test", password: "Secret123!", businessId: "biz_b" });
    expect(useSessionStore.getState().sessionType).toBe("web");
    expect(window.localStorage.getItem(LAST_KNOWN_MODULES_KEY)).toBeNull();
    expect(router.state.location.pathname).toBe("/");
  });

  it("takes a remembered approval address once, and only one of the approval page", () => {
    window.sessionStorage.setItem(CONNECT_RETURN_KEY, "/connect?client_id=a");
    expect(takeConnectReturn()).toBe("/connect?client_id=a");
    expect(takeConnectReturn()).toBeNull();
    window.sessionStorage.setItem(CONNECT_RETURN_KEY, "https://evil.example/connect?x");
    expect(takeConnectReturn()).toBeNull();
  });
});
