import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resetToastsForTests, useToasts } from "../../platform/notify/toast-store";
import { runChord, tillHandlers, type TillActions } from "./till-handlers";
import { useTillKeyboard } from "./till-keyboard";
import { bus, type BusName } from "../../platform/bus/bus";

function fakeActions() {
  return {
    newOrder: vi.fn(),
    holdOrder: vi.fn(),
    voidOrder: vi.fn(),
    openCalculator: vi.fn(),
    focusScanField: vi.fn(),
    lockScreen: vi.fn(),
    switchToBackOffice: vi.fn(),
    toggleSidePanel: vi.fn(),
    navigate: vi.fn(),
    openDrawer: vi.fn(),
    reachSale: (then: () => void) => then(),
  } satisfies TillActions;
}

function Till({ shiftOpen, permissions, actions }: { shiftOpen: boolean; permissions: string[]; actions: TillActions }) {
  const { pendingChord } = useTillKeyboard({
    shiftOpen,
    hasPermission: (key) => permissions.includes(key),
    handlers: tillHandlers(actions),
    runChord: (chord) => runChord(chord, actions),
  });
  return (
    <div>
      <input aria-label="scan" defaultValue="" />
      <textarea aria-label="note" defaultValue="" />
      {pendingChord ? <span role="status">{pendingChord} …</span> : null}
    </div>
  );
}

const stopHearing: (() => void)[] = [];
const CASHIER = ["pos.sale.create", "pos.cash.drop"];

function mount(shiftOpen = true, permissions = CASHIER) {
  const actions = fakeActions();
  const heard: { name: string; detail: unknown }[] = [];
  for (const name of ["pos:open-payment", "pos:apply-discount", "pos:print-bill", "pos:show-shortcuts", "pos:clear-line-selection"]) {
    stopHearing.push(bus.register(name as BusName, (detail) => void heard.push({ name, detail })));
  }
  render(<Till shiftOpen={shiftOpen} permissions={permissions} actions={actions} />);
  return { actions, heard };
}

const field = (name: string, value: string) => {
  const element = screen.getByLabelText(name) as HTMLInputElement;
  element.value = value;
  return element;
};

const toastTitles = () => useToasts.getState().toasts.map((toast) => toast.title);

beforeEach(() => resetToastsForTests());
afterEach(() => {
  vi.useRealTimers();
  stopHearing.splice(0).forEach((stop) => stop());
});

describe("the till's keyboard listener", () => {
  it.each([
    ["Ctrl+P under an Arabic layout", { key: "ح", code: "KeyP", ctrlKey: true }, { mode: "pay" }],
    ["Ctrl+Shift+P under an Arabic layout", { key: "ح", code: "KeyP", ctrlKey: true, shiftKey: true }, { mode: "pay-no-receipt" }],
    ["Ctrl+P under a French layout", { key: "p", code: "KeyP", ctrlKey: true }, { mode: "pay" }],
    ["Shift+F10", { key: "F10", code: "F10", shiftKey: true }, { mode: "quick-no-receipt" }],
  ])("%s raises pos:open-payment with its mode and stops the browser's default", (_, press, detail) => {
    const { heard } = mount();
    const notPrevented = fireEvent.keyDown(window, press);
    expect(notPrevented).toBe(false);
    expect(heard).toEqual([{ name: "pos:open-payment", detail }]);
  });

  it("fires in a text field only what is global or a function key, and never Backspace in a field with text", () => {
    const { actions, heard } = mount();
    const scan = field("scan", "6291");
    // Plain Backspace edits the field; Ctrl+Backspace there deletes a word, not the cart.
    expect(fireEvent.keyDown(scan, { key: "Backspace", code: "Backspace" })).toBe(true);
    expect(fireEvent.keyDown(scan, { key: "Backspace", code: "Backspace", ctrlKey: true })).toBe(true);
    expect(fireEvent.keyDown(scan, { key: "Backspace", code: "Backspace", altKey: true })).toBe(true);
    // "?" is not global: in the field it is a character.
    expect(fireEvent.keyDown(scan, { key: "?", code: "Slash", shiftKey: true })).toBe(true);
    // In an empty field Ctrl+Backspace is the till's.
    field("scan", "");
    expect(fireEvent.keyDown(scan, { key: "Backspace", code: "Backspace", ctrlKey: true })).toBe(false);
    expect(actions.voidOrder).toHaveBeenCalledTimes(1);
    fireEvent.keyDown(scan, { key: "F4", code: "F4" });
    fireEvent.keyDown(field("note", "extra ice"), { key: "h", code: "KeyH", ctrlKey: true });
    expect(actions.openCalculator).toHaveBeenCalledTimes(1);
    expect(actions.holdOrder).toHaveBeenCalledTimes(1);
    expect(heard).toEqual([]);
  });

  it("clears the line selection with Alt+Backspace, in an empty field too, and folds the side panel with Ctrl+\\", () => {
    const { actions, heard } = mount();
    expect(fireEvent.keyDown(window, { key: "Backspace", code: "Backspace", altKey: true })).toBe(false);
    expect(fireEvent.keyDown(field("scan", ""), { key: "Backspace", code: "Backspace", altKey: true })).toBe(false);
    expect(heard.map((event) => event.name)).toEqual(["pos:clear-line-selection", "pos:clear-line-selection"]);
    expect(fireEvent.keyDown(field("note", "no ice"), { key: "\\", code: "Backslash", ctrlKey: true })).toBe(false);
    expect(actions.toggleSidePanel).toHaveBeenCalledTimes(1);
  });

  it("leaves Escape and keys a component already took alone", () => {
    const { heard } = mount();
    expect(fireEvent.keyDown(window, { key: "Escape", code: "Escape" })).toBe(true);
    const taken = new KeyboardEvent("keydown", { key: "p", code: "KeyP", ctrlKey: true, bubbles: true, cancelable: true });
    taken.preventDefault();
    window.dispatchEvent(taken);
    expect(heard).toEqual([]);
  });

  it("raises the shortcut sheet's event for Ctrl+/ and ?, and only stops the default of Ctrl+K", () => {
    const { heard } = mount();
    fireEvent.keyDown(window, { key: "/", code: "Slash", ctrlKey: true });
    fireEvent.keyDown(window, { key: "?", code: "Slash", shiftKey: true });
    expect(fireEvent.keyDown(window, { key: "k", code: "KeyK", ctrlKey: true })).toBe(false);
    expect(heard.map((event) => event.name)).toEqual(["pos:show-shortcuts", "pos:show-shortcuts"]);
  });

  it("opens the drawer without a sale on Ctrl+Shift+O, on a shift and with the permission", () => {
    const { actions } = mount();
    expect(fireEvent.keyDown(window, { key: "O", code: "KeyO", ctrlKey: true, shiftKey: true })).toBe(false);
    expect(actions.openDrawer).toHaveBeenCalledTimes(1);
  });

  it.each([
    [
      "Ctrl+Shift+O without a shift",
      false,
      CASHIER,
      { key: "O", code: "KeyO", ctrlKey: true, shiftKey: true },
      "Ctrl+Shift+O needs an open shift: Open the cash drawer (no sale). Open a shift first; it is recorded on the shift.",
    ],
    [
      "Ctrl+Shift+O without a shift nor the permission",
      false,
      ["pos.sale.create"],
      { key: "O", code: "KeyO", ctrlKey: true, shiftKey: true },
      "Ctrl+Shift+O isn't available to your role: Open the cash drawer (no sale). Ask someone who can to sign in on this till.",
    ],
    [
      "F9 without pos.user.view",
      true,
      CASHIER,
      { key: "F9", code: "F9" },
      "F9 isn't available to your role: User Management. Ask someone who can to sign in on this till.",
    ],
    [
      "Ctrl+Shift+E without employee sales, under an Arabic layout",
      true,
      CASHIER,
      { key: "ث", code: "KeyE", ctrlKey: true, shiftKey: true },
      "Ctrl+Shift+E isn't available to your role: Sell to employee. Ask someone who can to sign in on this till.",
    ],
  ])("refuses %s with its sentence", (_, shiftOpen, permissions, press, sentence) => {
    const { actions, heard } = mount(shiftOpen, permissions);
    expect(fireEvent.keyDown(window, press)).toBe(false);
    expect(toastTitles()).toEqual([sentence]);
    expect(heard).toEqual([]);
    expect(actions.navigate).not.toHaveBeenCalled();
  });

  it("without a shift keeps only the general entries: the calculator opens, payment and navigation do nothing", () => {
    const { actions, heard } = mount(false);
    fireEvent.keyDown(window, { key: "F4", code: "F4" });
    fireEvent.keyDown(window, { key: "ح", code: "KeyP", ctrlKey: true });
    fireEvent.keyDown(window, { key: "F3", code: "F3" });
    expect(actions.openCalculator).toHaveBeenCalledTimes(1);
    expect(actions.navigate).not.toHaveBeenCalled();
    expect(heard).toEqual([]);
    expect(toastTitles()).toEqual([]);
  });

  it("applies a discount to no chosen lines and goes to routes from the table", () => {
    const { actions, heard } = mount();
    fireEvent.keyDown(window, { key: "d", code: "KeyD", ctrlKey: true });
    fireEvent.keyDown(window, { key: "F3", code: "F3" });
    fireEvent.keyDown(window, { key: "F1", code: "F1" });
    expect(heard).toEqual([{ name: "pos:apply-discount", detail: { itemIds: null } }]);
    expect(actions.navigate).toHaveBeenCalledWith("/open-orders");
    expect(actions.newOrder).toHaveBeenCalledTimes(1);
  });
});

describe("the till's chords", () => {
  const g = { key: "ل", code: "KeyG" };
  const s = { key: "س", code: "KeyS" };

  it("goes to /sale on g then s within 1.5 s under an Arabic layout, showing the pending key meanwhile", () => {
    vi.useFakeTimers();
    const { actions } = mount();
    fireEvent.keyDown(window, g);
    expect(screen.getByRole("status").textContent).toBe("g …");
    act(() => void vi.advanceTimersByTime(1000));
    expect(fireEvent.keyDown(window, s)).toBe(false);
    expect(actions.navigate).toHaveBeenCalledWith("/sale");
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("does nothing for the second key after 1.6 s, after Escape, in a text field, or without a shift", () => {
    vi.useFakeTimers();
    const { actions } = mount();
    fireEvent.keyDown(window, g);
    act(() => void vi.advanceTimersByTime(1600));
    expect(screen.queryByRole("status")).toBeNull();
    fireEvent.keyDown(window, s);
    fireEvent.keyDown(window, g);
    fireEvent.keyDown(window, { key: "Escape", code: "Escape" });
    fireEvent.keyDown(window, s);
    const scan = field("scan", "");
    fireEvent.keyDown(scan, { key: "g", code: "KeyG" });
    fireEvent.keyDown(scan, { key: "s", code: "KeyS" });
    expect(actions.navigate).not.toHaveBeenCalled();
  });

  it("offers a chord only with a shift and the chord's permission", () => {
    vi.useFakeTimers();
    const closed = mount(false);
    fireEvent.keyDown(window, g);
    expect(screen.queryByRole("status")).toBeNull();
    fireEvent.keyDown(window, s);
    expect(closed.actions.navigate).not.toHaveBeenCalled();
  });

  it("keeps admin chords to those who hold their key", () => {
    vi.useFakeTimers();
    const { actions } = mount(true, [...CASHIER, "admin.catalog.view"]);
    for (const second of ["p", "i"]) {
      fireEvent.keyDown(window, g);
      fireEvent.keyDown(window, { key: second, code: `Key${second.toUpperCase()}` });
    }
    expect(actions.navigate.mock.calls).toEqual([["/products"]]);
  });
});
