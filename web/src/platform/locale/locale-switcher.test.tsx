import { beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { MantineProvider } from "@mantine/core";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { ServerCallError } from "../../domain/lib/call-error";
import { procedureKey } from "../server/query-client";
import { useToasts, resetToastsForTests } from "../notify/toast-store";
import { useSessionStore } from "../session/session-store";
import { i18n } from "../i18n";
import { setLocale, useLocale } from "../i18n/locale-store";
import { personLocale, resetPersonLocalesForTests } from "../i18n/person-locales";
import { LocaleSwitcher, LOCALE_KEPT_TOAST_KEY } from "./locale-switcher";
// Loaded by the switcher on demand; loaded here, it is there in a tick.
import "./locale-menu";

const setMyLocale = vi.hoisted(() => vi.fn());
vi.mock("../server/client", () => ({ anonymousServer: { auth: { setMyLocale: { mutate: setMyLocale } } } }));

const root = document.documentElement;
const cashier = {
  id: "usr_cashier",
  email: "lina@demo.tivra.test",
  name: "Lina Saad",
  role: "cashier",
  roleName: "Cashier",
  permissions: [],
  vertical: null,
};

function renderSwitcher(queryClient = new QueryClient()) {
  render(
    <MantineProvider>
      <QueryClientProvider client={queryClient}>
        <LocaleSwitcher />
      </QueryClientProvider>
    </MantineProvider>,
  );
  return queryClient;
}

async function choose(native: string, switcherLabel = "Language") {
  fireEvent.click(screen.getByRole("button", { name: switcherLabel }));
  const item = await screen.findByRole("menuitem", { name: native });
  await act(async () => {
    fireEvent.click(item);
  });
}

beforeEach(() => {
  setMyLocale.mockReset();
  resetPersonLocalesForTests();
  resetToastsForTests();
  useLocale.setState({ deviceLocale: "en", personLocale: null, locale: "en", personId: null });
  useSessionStore.setState({ user: null });
});

describe("language switcher", () => {
  it("keeps its button's look once the menu has loaded, and opens on a press made before", async () => {
    renderSwitcher();
    fireEvent.click(screen.getByRole("button", { name: "Language" }));
    expect(await screen.findAllByRole("menuitem")).toHaveLength(3);
    expect(screen.getByRole("button", { name: "Language" }).classList.contains("locale-switcher")).toBe(true);
  });

  it.each([
    ["en", "العربية", "ar", "rtl", "اللغة", "ع"],
    ["ar", "Français", "fr", "ltr", "Langue", "FR"],
  ] as const)(
    "before sign-in, from %s, %s switches the device language, the dictionaries and the direction",
    async (from, native, language, dir, label, short) => {
      setLocale(from);
      renderSwitcher();
      await choose(native, from === "ar" ? "اللغة" : "Language");
      expect([root.lang, root.dir, i18n.language]).toEqual([language, dir, language]);
      expect(useLocale.getState().deviceLocale).toBe(language);
      expect(screen.getByRole("button", { name: label }).textContent).toBe(short);
      expect(setMyLocale).not.toHaveBeenCalled();
    },
  );

  it("items are each marked with their own language", async () => {
    renderSwitcher();
    fireEvent.click(screen.getByRole("button", { name: "Language" }));
    const items = await screen.findAllByRole("menuitem");
    expect(items.map((item) => [item.textContent, item.getAttribute("lang")])).toEqual([
      ["English", "en"],
      ["العربية", "ar"],
      ["Français", "fr"],
    ]);
  });

  it("for a signed-in person saves the choice to the account and caches the answer", async () => {
    useLocale.setState({ personId: cashier.id });
    useSessionStore.setState({ user: cashier });
    setMyLocale.mockResolvedValue({ locale: "fr" });
    const queryClient = renderSwitcher();
    await choose("Français");
    expect(setMyLocale).toHaveBeenCalledWith({ locale: "fr" });
    expect(personLocale(cashier.id)).toEqual({ locale: "fr", unsynced: false });
    expect(queryClient.getQueryData(procedureKey("auth.myLocale"))).toEqual({ locale: "fr" });
    expect(useLocale.getState().deviceLocale).toBe("en");
    expect(useToasts.getState().toasts).toEqual([]);
  });

  it.each([
    ["no connection", new ServerCallError("Failed to fetch", { transport: true }), "warning", "Your language is kept on this device"],
    [
      "a refusal",
      new ServerCallError("Locale not supported", { data: { code: "BAD_REQUEST" } }),
      "error",
      "Your language was not saved to your account",
    ],
  ])("tells the person when the save failed (%s)", async (_why, failure, type, title) => {
    useLocale.setState({ personId: cashier.id });
    useSessionStore.setState({ user: cashier });
    setMyLocale.mockRejectedValue(failure);
    renderSwitcher();
    await choose("English");
    const [shown] = useToasts.getState().toasts;
    expect([shown?.type, shown?.title]).toEqual([type, title]);
    if (type === "warning") expect(shown?.key).toBe(LOCALE_KEPT_TOAST_KEY);
    else expect(shown?.description).toBe("Locale not supported");
    expect(personLocale(cashier.id)).toEqual({ locale: "en", unsynced: true });
  });
});
