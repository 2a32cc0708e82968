import { beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { renderWithQueries } from "../../test/queries";
import { ServerCallError } from "../../domain/lib/call-error";
import { deniedAddress, parseConnectRequest, returnsToThisComputer } from "./connect-request";
import { ConnectScreen } from "./connect-page";

const lookup = vi.hoisted(() => vi.fn());
const approve = vi.hoisted(() => vi.fn());
vi.mock("../../platform/server/client", () => ({
  anonymousServer: { ai: { mcp: { client: { query: lookup }, approve: { mutate: approve } } } },
}));

const CHALLENGE = "a".repeat(43);
const query = (fields: Record<string, string>) => `?${new URLSearchParams(fields).toString()}`;
const valid = { client_id: "desk-app", redirect_uri: "https://app.example/cb", code_challenge: CHALLENGE, state: "xyz" };

describe("AI app approval request", () => {
  it.each<[string, string, boolean]>([
    ["a complete request", query(valid), true],
    ["no state", query({ ...valid, state: "" }).replace("&state=", ""), true],
    ["client_id given twice", `${query(valid)}&client_id=other`, false],
    ["state given twice", `${query(valid)}&state=again`, false],
    ["no client_id", query({ ...valid, client_id: "" }), false],
    ["a client_id of 65 characters", query({ ...valid, client_id: "c".repeat(65) }), false],
    ["a relative return address", query({ ...valid, redirect_uri: "/cb" }), false],
    ["a return address past 2,000 characters", query({ ...valid, redirect_uri: `https://app.example/${"p".repeat(2000)}` }), false],
    ["a javascript: return address", query({ ...valid, redirect_uri: "javascript:alert(1)" }), false],
    ["a JavaScript: return address", query({ ...valid, redirect_uri: "JavaScript:alert(1)" }), false],
    ["a data: return address", query({ ...valid, redirect_uri: "data:text/html,hi" }), false],
    ["a vbscript: return address", query({ ...valid, redirect_uri: "vbscript:msgbox" }), false],
    ["a file: return address", query({ ...valid, redirect_uri: "file:///etc/passwd" }), false],
    ["an app's own scheme", query({ ...valid, redirect_uri: "myapp://callback" }), true],
    ["a short challenge", query({ ...valid, code_challenge: "a".repeat(42) }), false],
    ["a challenge with a dot", query({ ...valid, code_challenge: `${"a".repeat(42)}.` }), false],
    ["a state of 501 characters", query({ ...valid, state: "s".repeat(501) }), false],
  ])("%s", (_case, search, ok) => expect(parseConnectRequest(search) !== null).toBe(ok));

  it.each([
    ["https://app.example/cb", false],
    ["http://localhost:3000/cb", true],
    ["http://127.0.0.1/cb", true],
    ["http://[::1]:9/cb", true],
    ["myapp://callback", true],
  ])("warns of an app on this computer for %s: %s", (address, local) => expect(returnsToThisComputer(address)).toBe(local));

  it("denies back to the app's own address with the request's state", () => {
    const request = parseConnectRequest(query({ ...valid, redirect_uri: "https://app.example/cb?keep=1" }))!;
    expect(deniedAddress(request)).toBe("https://app.example/cb?keep=1&error=access_denied&state=xyz");
  });
});

describe("AI app approval page", () => {
  beforeEach(() => {
    lookup.mockReset();
    approve.mockReset();
  });

  async function open(search: string) {
    const leave = vi.fn();
    await renderWithQueries(<ConnectScreen search={search} businessName="Demo Market" leave={leave} />);
    return leave;
  }

  it("an invalid request asks the server nothing and offers no choice", async () => {
    const leave = await open(`${query(valid)}&client_id=again`);
    expect(screen.getByRole("alert").textContent).toBe("This connection request is not valid. Start again from the AI app.");
    expect(lookup).not.toHaveBeenCalled();
    expect(screen.queryByRole("button")).toBeNull();
    expect(leave).not.toHaveBeenCalled();
  });

  it("offers no choice when the server does not accept the app and its address", async () => {
    lookup.mockRejectedValue(new ServerCallError("Unknown app or return address.", { data: { code: "BAD_REQUEST" } }));
    await open(query(valid));
    expect(screen.getByRole("alert").textContent).toBe("This connection request is not valid. Start again from the AI app.");
    expect(screen.queryByRole("button", { name: "Deny" })).toBeNull();
  });

  it("warns of a local app, and Allow leaves for the address the server answers, locking both buttons", async () => {
    lookup.mockResolvedValue({ name: "Desk Helper", redirectHost: "localhost" });
    approve.mockResolvedValue({ redirectTo: "http://localhost:3000/cb?code=abc&state=xyz" });
    const leave = await open(query({ ...valid, redirect_uri: "http://localhost:3000/cb" }));
    expect(screen.getByText("\u2068Desk Helper\u2069 wants to read \u2068Demo Market\u2069’s reports as you.")).toBeTruthy();
    expect(screen.getByRole("alert").textContent).toContain("Allow it only if you started it yourself just now.");
    expect(screen.getByText("After you choose, you go back to \u2068localhost\u2069.")).toBeTruthy();
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Allow" }));
    });
    expect(approve).toHaveBeenCalledWith({
      clientId: "desk-app",
      redirectUri: "http://localhost:3000/cb",
      codeChallenge: CHALLENGE,
      state: "xyz",
    });
    expect(leave).toHaveBeenCalledWith("http://localhost:3000/cb?code=abc&state=xyz");
    expect((screen.getByRole("button", { name: "Deny" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it.each([
    ["the owner's refusal", new ServerCallError("no", { data: { code: "FORBIDDEN" } }), "The owner has not allowed outside AI apps."],
    ["any other failure", new ServerCallError("boom", { data: { code: "INTERNAL_SERVER_ERROR" } }), "The connection could not be made."],
  ])("an approval refused with %s stays on the page", async (_case, error, text) => {
    lookup.mockResolvedValue({ name: "Desk Helper", redirectHost: "app.example" });
    approve.mockRejectedValue(error);
    const leave = await open(query(valid));
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Allow" }));
    });
    expect(screen.getByRole("alert").textContent).toContain(text);
    expect(leave).not.toHaveBeenCalled();
  });

  it("refuses to follow an approval answer that would run a script", async () => {
    lookup.mockResolvedValue({ name: "Desk Helper", redirectHost: "app.example" });
    approve.mockResolvedValue({ redirectTo: "javascript:alert(document.cookie)" });
    const leave = await open(query(valid));
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Allow" }));
    });
    expect(leave).not.toHaveBeenCalled();
    expect(screen.getByRole("alert").textContent).toContain("The connection could not be made.");
  });

  it("tells a person who may not connect apps here so, and Deny leaves with access_denied", async () => {
    lookup.mockRejectedValueOnce(new ServerCallError("Permission required", { data: { code: "FORBIDDEN" } }));
    await open(query(valid));
    expect(screen.getByRole("alert").textContent).toBe("Your account cannot connect outside AI apps to this business.");

    lookup.mockResolvedValue({ name: "Desk Helper", redirectHost: "app.example" });
    cleanup();
    const leave = await open(query(valid));
    fireEvent.click(screen.getByRole("button", { name: "Deny" }));
    expect(leave).toHaveBeenCalledWith("https://app.example/cb?error=access_denied&state=xyz");
    expect((screen.getByRole("button", { name: "Allow" }) as HTMLButtonElement).disabled).toBe(true);
  });
});
