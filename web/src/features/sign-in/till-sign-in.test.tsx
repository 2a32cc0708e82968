import { beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { ServerCallError } from "../../domain/lib/call-error";
import { useSessionStore } from "../../platform/session/session-store";
import { TillSignInCard } from "./till-sign-in-page";
// The modes past the first load on demand; loaded here, they are there in a
// tick, as they are for a person once loaded.
import "./tile-pin";
import "./email-pin";
import "./new-password";
import "./password-form";

const auth = vi.hoisted(() => ({
  posTerminalUsers: { query: vi.fn() },
  posTerminalForgetTile: { mutate: vi.fn() },
  posTerminalPinLogin: { mutate: vi.fn() },
  posTerminalPinLoginByEmail: { mutate: vi.fn() },
  posTerminalLogin: { mutate: vi.fn() },
  completeNewPassword: { mutate: vi.fn() },
}));
const completePinSignIn = vi.hoisted(() => vi.fn(async () => undefined));
vi.mock("../../platform/server/client", () => ({ anonymousServer: { auth } }));
vi.mock("../../platform/session/pin-sign-in", () => ({ completePinSignIn }));
vi.mock("../../platform/locale/locale-switcher", () => ({ LocaleSwitcher: () => null }));
vi.mock("./pairing/unpair-link", () => ({ UnpairDeviceLink: () => null }));

const signedIn = {
  accessToken: "tok",
  refreshToken: "ref",
  user: { id: "usr_1", email: "lina@demo.test", name: "Lina Saad" },
  permissions: ["pos.menu.sell"],
  pinVersion: 2,
};

function typeDigits(digits: string) {
  for (const key of digits) fireEvent.keyDown(window, { key });
}
async function settle(action: () => void) {
  await act(async () => action());
}
function typeInto(label: string, value: string) {
  fireEvent.change(screen.getByLabelText(label), { target: { value } });
}

beforeEach(() => {
  Object.values(auth).forEach((procedure) => Object.values(procedure).forEach((fn) => fn.mockReset()));
  completePinSignIn.mockClear();
  useSessionStore.getState().clearAuth();
});

describe("till sign-in", () => {
  it("a tile with a six-digit PIN signs in on the sixth digit; a refusal shows the server's sentence", async () => {
    auth.posTerminalUsers.query.mockResolvedValue([{ id: "usr_1", name: "Lina Saad", pinLength: 6, removable: false }]);
    auth.posTerminalPinLogin.mutate.mockRejectedValueOnce(new ServerCallError("Wrong PIN.", { data: { code: "UNAUTHORIZED" } }));
    auth.posTerminalPinLogin.mutate.mockResolvedValueOnce(signedIn);
    await settle(() => render(<TillSignInCard businessName="Demo Market" firstMode="tiles" />));
    expect(screen.getByText("Paired to \u2068Demo Market\u2069")).toBeTruthy();
    await settle(() => fireEvent.click(screen.getByRole("button", { name: /Lina Saad/ })));
    expect(screen.getByText("Enter your PIN")).toBeTruthy();
    expect(screen.getByText("LS")).toBeTruthy();
    await settle(() => typeDigits("482193"));
    expect(auth.posTerminalPinLogin.mutate).toHaveBeenCalledWith({ accountId: "usr_1", pin: "482193" });
    expect(screen.getByRole("alert").textContent).toBe("Wrong PIN.");
    await settle(() => typeDigits("739104"));
    expect(completePinSignIn).toHaveBeenCalledWith(useSessionStore, signedIn, "739104");
  });

  it.each<[string, () => Promise<unknown>, string]>([
    ["a failed list", () => Promise.reject(new ServerCallError("Server down")), "Failed to load users: Server down"],
    ["an empty list", () => Promise.resolve([]), "No POS users configured. Ask an admin to set up PIN codes."],
  ])("tiles show %s", async (_case, answer, text) => {
    auth.posTerminalUsers.query.mockImplementation(answer);
    await settle(() => render(<TillSignInCard businessName="Demo Market" firstMode="tiles" />));
    expect(screen.getByText(text)).toBeTruthy();
  });

  it("removes a removable tile, and says so when the server would not", async () => {
    auth.posTerminalUsers.query.mockResolvedValue([
      { id: "usr_1", name: "Lina Saad", removable: true },
      { id: "usr_2", name: "Omar", removable: true },
    ]);
    auth.posTerminalForgetTile.mutate.mockResolvedValueOnce({ success: true }).mockRejectedValueOnce(new ServerCallError("no"));
    await settle(() => render(<TillSignInCard businessName="Demo Market" firstMode="tiles" />));
    await settle(() => fireEvent.click(screen.getByRole("button", { name: "Remove \u2068Lina Saad\u2069 from this till" })));
    expect(auth.posTerminalForgetTile.mutate).toHaveBeenCalledWith({ accountId: "usr_1" });
    expect(screen.queryByRole("button", { name: /Lina Saad/ })).toBeNull();
    await settle(() => fireEvent.click(screen.getByRole("button", { name: "Remove \u2068Omar\u2069 from this till" })));
    expect(screen.getByRole("alert").textContent).toBe("Could not remove \u2068Omar\u2069 from this till");
    expect(screen.getByRole("button", { name: "Omar" })).toBeTruthy();
  });

  it("e-mail and PIN checks the address first and words each refusal", async () => {
    auth.posTerminalUsers.query.mockResolvedValue([]);
    auth.posTerminalPinLoginByEmail.mutate
      .mockRejectedValueOnce(new ServerCallError("slow down", { data: { code: "TOO_MANY_REQUESTS" } }))
      .mockRejectedValueOnce(new ServerCallError("Invalid PIN", { data: { code: "UNAUTHORIZED" } }))
      .mockResolvedValueOnce(signedIn);
    await settle(() => render(<TillSignInCard businessName="Demo Market" firstMode="tiles" />));
    await settle(() => fireEvent.click(screen.getByRole("button", { name: "Not listed? Sign in with your email and PIN" })));
    const submit = async (pin: string) => {
      typeDigits(pin);
      await settle(() => fireEvent.click(screen.getByRole("button", { name: "OK" })));
      return screen.queryByRole("alert")?.textContent;
    };
    typeInto("Email", "lina@demo");
    expect(await submit("4821")).toBe("Please enter a valid email address");
    expect(auth.posTerminalPinLoginByEmail.mutate).not.toHaveBeenCalled();
    typeInto("Email", " lina@demo.test ");
    fireEvent.click(screen.getByLabelText("Remember me on this till"));
    expect(await submit("4821")).toBe("Too many attempts. Try again later, or sign in with your password.");
    expect(auth.posTerminalPinLoginByEmail.mutate).toHaveBeenCalledWith({ email: "lina@demo.test", pin: "4821", remember: true });
    expect(await submit("4822")).toBe("That email and PIN did not sign you in.");
    await submit("4823");
    expect(completePinSignIn).toHaveBeenCalledWith(useSessionStore, signedIn, "4823");
  });

  it("e-mail and password signs in as a till session with the defaults of a thin answer", async () => {
    auth.posTerminalLogin.mutate.mockRejectedValueOnce(new ServerCallError("Invalid email or password")).mockResolvedValueOnce(signedIn);
    await settle(() => render(<TillSignInCard businessName="Demo Market" firstMode="emailPassword" />));
    const signIn = () => settle(() => fireEvent.click(screen.getByRole("button", { name: "Sign In" })));
    await signIn();
    expect(screen.getByRole("alert").textContent).toBe("Email and password are required");
    typeInto("Email", "lina@demo.test");
    typeInto("Password", "wrong");
    await signIn();
    expect(screen.getByRole("alert").textContent).toBe("Invalid email or password");
    await signIn();
    const session = useSessionStore.getState();
    expect([session.token, session.sessionType, session.user?.role, session.user?.permissions]).toEqual([
      "tok",
      "terminal",
      "",
      ["pos.menu.sell"],
    ]);
  });

  it("a reset password asks for a new one, checks it in order, then signs in with it", async () => {
    auth.posTerminalLogin.mutate
      .mockResolvedValueOnce({ status: "new_password_required", challengeSession: "ch_1" })
      .mockResolvedValueOnce(signedIn);
    auth.completeNewPassword.mutate.mockResolvedValue({ success: true });
    await settle(() => render(<TillSignInCard businessName="Demo Market" firstMode="emailPassword" />));
    typeInto("Email", "lina@demo.test");
    typeInto("Password", "Temporary1!");
    await settle(() => fireEvent.click(screen.getByRole("button", { name: "Sign In" })));
    expect(screen.getByText("Choose a new password")).toBeTruthy();
    const attempt = async (password: string, confirmation: string) => {
      typeInto("New password", password);
      typeInto("Confirm new password", confirmation);
      await settle(() => fireEvent.click(screen.getByRole("button", { name: "Set new password" })));
      return screen.queryByRole("alert")?.textContent;
    };
    expect(await attempt("short", "other")).toBe("Password must be at least 8 characters");
    expect(await attempt("LongEnough1", "LongEnough2")).toBe("The two passwords do not match");
    expect(await attempt("Temporary1!", "Temporary1!")).toBe("Choose a password different from the temporary one");
    expect(auth.completeNewPassword.mutate).not.toHaveBeenCalled();
    await attempt("MyOwnPass99", "MyOwnPass99");
    expect(auth.completeNewPassword.mutate).toHaveBeenCalledWith({
      email: "lina@demo.test",
      newPassword: "MyOwnPass99",
      challengeSession: "ch_1",
    });
    expect(auth.posTerminalLogin.mutate).toHaveBeenLastCalledWith({ email: "lina@demo.test", password: "MyOwnPass99" });
    expect(useSessionStore.getState().token).toBe("tok");
  });
});
