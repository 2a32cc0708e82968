import { describe, expect, it } from "vitest";
import {
  ChordTracker,
  type KeyPress,
  type ShortcutContext,
  TILL_CHORDS,
  TILL_SHORTCUTS,
  displayKey,
  matchShortcut,
  parseKeyString,
  shortcutOutcome,
} from "./shortcuts";
import { englishText } from "../../test/english-text";

const outside = { inTextField: false, fieldHasText: false };
const match = (press: KeyPress, field = outside) => matchShortcut(TILL_SHORTCUTS, press, field)?.id ?? null;

describe("key strings", () => {
  it.each([
    ["Ctrl+Shift+P", { mod: true, shift: true, alt: false, base: "p" }],
    ["cmd+k", { mod: true, shift: false, alt: false, base: "k" }],
    ["Option+Backspace", { mod: false, shift: false, alt: true, base: "backspace" }],
    ["Ctrl++", { mod: true, shift: false, alt: false, base: "+" }],
    ["F12", { mod: false, shift: false, alt: false, base: "f12" }],
    ["Hyper+K", null],
    ["Ctrl+Bogus", null],
    ["F13", null],
  ])("reads %j", (text, parsed) => {
    expect(parseKeyString(text)).toEqual(parsed);
  });

  it("shows the command modifier as ⌘ on a Mac", () => {
    expect([displayKey("Ctrl+Shift+O", true), displayKey("Ctrl+Shift+O", false), displayKey("F9", true)]).toEqual([
      "⌘Shift+O",
      "Ctrl+Shift+O",
      "F9",
    ]);
  });
});

describe("matching a key press", () => {
  it.each([
    [{ key: "p", code: "KeyP", ctrlKey: true }, "openPayment"],
    [{ key: "P", code: "KeyP", ctrlKey: true, shiftKey: true }, "payNoReceipt"],
    [{ key: "p", code: "KeyP", metaKey: true }, "openPayment"],
    [{ key: "F10", code: "F10", shiftKey: true }, "quickCashNoReceipt"],
    [{ key: "?", code: "Slash", shiftKey: true }, "showShortcutsHelp"],
    [{ key: "+", code: "Equal", ctrlKey: true, shiftKey: true }, null],
    [{ key: "/", code: "Slash", ctrlKey: true }, "showShortcuts"],
    [{ key: "h", code: "KeyH", ctrlKey: true, altKey: true }, null],
    [{ key: "F1", code: "F1", repeat: true }, null],
    [{ key: "Delete", code: "Delete" }, null],
  ] as const)("%j fires %s", (press, id) => {
    expect(match(press)).toBe(id);
  });

  it("finds Ctrl+P by its physical key under an Arabic layout", () => {
    expect(match({ key: "ح", code: "KeyP", ctrlKey: true })).toBe("openPayment");
    expect(match({ key: "ح", code: "KeyP", ctrlKey: true, shiftKey: true })).toBe("payNoReceipt");
    expect(match({ key: "ح", code: "KeyP" })).toBeNull();
  });

  it("keeps Backspace and Delete for a text field that holds text", () => {
    const typing = { inTextField: true, fieldHasText: true };
    expect(match({ key: "Backspace", code: "Backspace", altKey: true }, typing)).toBeNull();
    expect(match({ key: "Backspace", code: "Backspace", ctrlKey: true }, typing)).toBeNull();
    expect(match({ key: "Backspace", code: "Backspace", ctrlKey: true }, { inTextField: true, fieldHasText: false })).toBe("voidCart");
    expect(match({ key: "?", code: "Slash", shiftKey: true }, typing)).toBeNull();
    expect(match({ key: "Escape", code: "Escape" }, typing)).toBe("closeDialog");
  });

  it("matches an entry's own physical key", () => {
    const defs = [{ id: "x", key: "Ctrl+/", code: "Ctrl+Slash", category: "General" as const, global: true }];
    expect(matchShortcut(defs, { key: "÷", code: "Slash", ctrlKey: true }, outside)?.id).toBe("x");
  });
});

describe("which shortcuts a user may run", () => {
  const def = (id: string) => TILL_SHORTCUTS.find((d) => d.id === id)!;
  const ctx = (extra: Partial<ShortcutContext> = {}): ShortcutContext => ({
    shiftOpen: true,
    hasPermission: () => true,
    hasHandler: () => true,
    mac: false,
    ...extra,
  });

  it("refuses a role without the permission, naming the key and the action", () => {
    const outcome = shortcutOutcome(def("userManagement"), ctx({ hasPermission: () => false }));
    expect(outcome).toEqual({
      kind: "refuse",
      key: "shortcuts.refusal.role",
      params: { key: "F9", action: { key: "shortcuts.description.userManagement" } },
    });
    if (outcome.kind === "refuse") {
      expect(englishText(outcome.key, outcome.params)).toBe(
        "F9 isn't available to your role: User Management. Ask someone who can to sign in on this till.",
      );
    }
  });

  it("asks for an open shift, and without one runs only general entries", () => {
    const outcome = shortcutOutcome(def("openDrawer"), ctx({ shiftOpen: false }));
    expect(outcome.kind === "refuse" && englishText(outcome.key, outcome.params)).toBe(
      "Ctrl+Shift+O needs an open shift: Open the cash drawer (no sale). Open a shift first; it is recorded on the shift.",
    );
    expect(shortcutOutcome(def("openDrawer"), ctx({ shiftOpen: false, hasPermission: () => false })).kind === "refuse").toBe(true);
    expect(shortcutOutcome(def("openOrders"), ctx({ shiftOpen: false })).kind).toBe("inactive");
    expect(shortcutOutcome(def("calculator"), ctx({ shiftOpen: false })).kind).toBe("run");
    expect(shortcutOutcome(def("calculator"), ctx({ hasHandler: () => false })).kind).toBe("inactive");
    expect(
      shortcutOutcome(def("applyDiscount"), ctx({ hasPermission: () => false })).kind === "refuse" &&
        englishText("shortcuts.action.applyDiscount"),
    ).toBe("Apply Discount");
  });
});

describe("chords", () => {
  it("runs g then s within 1.5 seconds, and not after", () => {
    let now = 0;
    const chords = new ChordTracker(TILL_CHORDS, () => now);
    const all = () => true;
    expect(chords.key({ key: "g" }, all)).toEqual({ kind: "pending", first: "g" });
    now = 1500;
    expect(chords.key({ key: "s" }, all)).toMatchObject({ kind: "run", chord: { route: "/sale" } });
    chords.key({ key: "g" }, all);
    now = 3100;
    expect(chords.pendingFirst()).toBeNull();
    expect(chords.key({ key: "s" }, all)).toEqual({ kind: "none" });
  });

  it("works by physical key, cancels on Escape and leaves out what is not allowed", () => {
    const chords = new ChordTracker(TILL_CHORDS, () => 0);
    chords.key({ key: "ل", code: "KeyG" }, () => true);
    expect(chords.key({ key: "ش", code: "KeyS" }, () => true)).toMatchObject({ kind: "run", chord: { id: "goToSale" } });
    chords.key({ key: "g" }, () => true);
    expect(chords.key({ key: "Escape" }, () => true)).toEqual({ kind: "cancelled" });
    chords.key({ key: "g" }, () => true);
    expect(chords.key({ key: "p" }, (c) => !c.permission)).toEqual({ kind: "none" });
    expect(chords.key({ key: "g" }, () => false)).toEqual({ kind: "none" });
  });
});
