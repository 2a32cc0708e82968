import { beforeEach, describe, expect, it, vi } from "vitest";
import { inLocale } from "../format/locale-format";
import { amountText } from "../../domain/till-core/display";
import { i18n } from "./index";
import { adoptAccountLocale, choosePersonLocale, restorePersonLocale, setLocale, syncPersonLocale, useLocale } from "./locale-store";
import { PERSON_LOCALES_KEY, personLocale, rememberPersonLocale, resetPersonLocalesForTests } from "./person-locales";

const root = document.documentElement;

beforeEach(() => {
  resetPersonLocalesForTests();
  useLocale.setState({ deviceLocale: "en", personLocale: null, locale: "en", personId: null });
});

describe("language store", () => {
  it("switches the dictionaries, the document and the stored device language", () => {
    setLocale("ar");
    expect([root.lang, root.dir, i18n.language]).toEqual(["ar", "rtl", "ar"]);
    expect(i18n.t("crash.title", { ns: "nav" })).toBe("حدث خطأ ما");
    expect((JSON.parse(window.localStorage.getItem("pos_locale")!) as { state: unknown }).state).toEqual({ locale: "ar" });
    setLocale("fr");
    expect([root.lang, root.dir]).toEqual(["fr", "ltr"]);
    setLocale("en");
  });

  it("has the selling screens write money as the language's other screens do, signs where the language puts them", () => {
    const isolated = (text: string) => `\u2068${text}\u2069`;
    setLocale("fr");
    expect(amountText(1.75, "USD")).toBe(inLocale("fr").formatPrimary(1.75));
    expect(amountText(1250000, "LBP")).toBe(inLocale("fr").formatSecondary(1250000));
    setLocale("ar");
    const arabicUsd = new Intl.NumberFormat("ar-LB", { style: "currency", currency: "USD", signDisplay: "always" });
    expect(amountText(1.75, "USD")).toBe(isolated(inLocale("ar").formatPrimary(1.75)));
    expect([amountText(0, "USD", "-"), amountText(69.18, "USD", "+"), amountText(-2, "USD", "auto")]).toEqual(
      [-0, 69.18, -2].map((n) => isolated(arabicUsd.format(n))),
    );
    setLocale("en");
    expect([amountText(1.75, "USD"), amountText(-3, "USD", "auto"), amountText(1250000, "LBP")]).toEqual([
      "$1.75",
      "-$3.00",
      "1,250,000 LBP",
    ]);
  });

  it("follows the signed-in person and falls back to the device's language", () => {
    setLocale("fr");
    rememberPersonLocale("p1", { locale: "ar", unsynced: false });
    restorePersonLocale("p1");
    expect(useLocale.getState()).toMatchObject({ locale: "ar", deviceLocale: "fr", personLocale: "ar" });
    restorePersonLocale("p2");
    expect(useLocale.getState().locale).toBe("fr");
    restorePersonLocale(null);
    expect(root.lang).toBe("fr");
    setLocale("en");
  });

  it("keeps an offline choice until the server is told, then marks it synced", async () => {
    restorePersonLocale("p1");
    choosePersonLocale("p1", "ar");
    expect(useLocale.getState().locale).toBe("ar");
    const offline = vi.fn().mockRejectedValue(new TypeError("Failed to fetch"));
    await expect(syncPersonLocale("p1", offline, vi.fn())).resolves.toMatchObject({ outcome: "failed" });
    expect(personLocale("p1")).toEqual({ locale: "ar", unsynced: true });
    const saved = vi.fn();
    const send = vi.fn().mockResolvedValue({ locale: "ar" });
    await expect(syncPersonLocale("p1", send, saved)).resolves.toEqual({ outcome: "saved", locale: "ar" });
    expect(send).toHaveBeenCalledWith("ar");
    expect(saved).toHaveBeenCalledWith("ar");
    expect(personLocale("p1")).toEqual({ locale: "ar", unsynced: false });
    await expect(syncPersonLocale("p1", send, saved)).resolves.toEqual({ outcome: "nothing" });
    restorePersonLocale(null);
  });

  it("sends again when the person changed their mind during the send", async () => {
    restorePersonLocale("p1");
    choosePersonLocale("p1", "fr");
    const send = vi.fn(async (language: string) => {
      if (language === "fr") choosePersonLocale("p1", "ar");
    });
    const saved = vi.fn();
    await expect(syncPersonLocale("p1", send, saved)).resolves.toEqual({ outcome: "saved", locale: "ar" });
    expect(send.mock.calls).toEqual([["fr"], ["ar"]]);
    expect(saved.mock.calls).toEqual([["ar"]]);
    restorePersonLocale(null);
  });

  it("does not send for a person who is no longer signed in", async () => {
    restorePersonLocale("p1");
    choosePersonLocale("p1", "fr");
    restorePersonLocale("p2");
    const send = vi.fn();
    await expect(syncPersonLocale("p1", send, vi.fn())).resolves.toEqual({ outcome: "nothing" });
    expect(send).not.toHaveBeenCalled();
    restorePersonLocale(null);
  });

  it.each([
    ["a pending different choice wins", { locale: "ar", unsynced: true }, "fr", { locale: "ar", unsynced: true }, "ar"],
    ["the same pending choice is confirmed", { locale: "ar", unsynced: true }, "ar", { locale: "ar", unsynced: false }, "ar"],
    ["a synced entry takes the server's value", { locale: "ar", unsynced: false }, "fr", { locale: "fr", unsynced: false }, "fr"],
    ["no value forgets the entry", { locale: "ar", unsynced: false }, null, undefined, "en"],
  ] as const)("server value: %s", (_name, entry, server, after, shown) => {
    rememberPersonLocale("p1", { ...entry });
    restorePersonLocale("p1");
    adoptAccountLocale("p1", server);
    expect(personLocale("p1")).toEqual(after);
    expect(useLocale.getState().locale).toBe(shown);
    restorePersonLocale(null);
  });

  it("keeps at most 50 persons, the oldest going first", () => {
    for (let i = 0; i < 52; i++) rememberPersonLocale(`p${i}`, { locale: "fr", unsynced: false });
    const kept = Object.keys(JSON.parse(window.localStorage.getItem(PERSON_LOCALES_KEY)!) as object);
    expect(kept).toHaveLength(50);
    expect(kept[0]).toBe("p2");
  });

  it("holds the table in memory when the device cannot keep it", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("QuotaExceededError");
    });
    rememberPersonLocale("p1", { locale: "ar", unsynced: true });
    rememberPersonLocale("p2", { locale: "fr", unsynced: true });
    setItem.mockRestore();
    expect(personLocale("p1")).toEqual({ locale: "ar", unsynced: true });
    expect(warn).toHaveBeenCalledTimes(1);
    expect(warn).toHaveBeenCalledWith("[locale] a person's language could not be kept on this machine; it holds until the app closes");
  });

  it("ignores stored entries of an unknown language", () => {
    window.localStorage.setItem(PERSON_LOCALES_KEY, JSON.stringify({ p1: { locale: "de", unsynced: true } }));
    expect(personLocale("p1")).toBeUndefined();
  });
});
