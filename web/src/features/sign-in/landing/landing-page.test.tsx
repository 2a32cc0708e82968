import { beforeEach, describe, expect, it } from "vitest";
import { useSessionStore } from "../../../platform/session/session-store";
import { tillSession } from "../../../platform/session/till-session";
import { renderAt } from "../../../test/test-routing";
import { LandingPage } from "./landing-page";

const user = (permissions: string[]) => ({ id: "u", email: "", name: "", role: "manager", roleName: "", permissions, vertical: null });

beforeEach(() => tillSession.getState().reset());

describe("landing page", () => {
  it("follows a safe return path with its own search", async () => {
    useSessionStore.setState({ user: user([]), sessionType: "terminal" });
    tillSession.getState().setRegister("reg_front");
    const router = await renderAt("/?redirect=%2Ftransactions%3Fpage%3D2", { "/": () => <LandingPage /> }, ["/transactions", "/sale"]);
    expect(router.state.location.pathname + router.state.location.searchStr).toBe("/transactions?page=2");
  });

  it("opens the back office for a manager who last worked there", async () => {
    window.localStorage.setItem("pos_sidebar", JSON.stringify({ state: { preferredMode: "admin" }, version: 0 }));
    useSessionStore.setState({ user: user(["admin.dashboard.view"]), sessionType: "terminal" });
    tillSession.getState().setRegister("reg_front");
    const router = await renderAt("/", { "/": () => <LandingPage /> }, ["/home", "/sale"]);
    expect(router.state.location.pathname).toBe("/home");
  });
});
