import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CHORD_WINDOW_MS } from "../../domain/till-core/shortcuts";
import { backOfficeShortcuts, numberedPages, offeredChords } from "./back-office-keys";
import { useBackOfficeKeyboard, type BackOfficeKeyboardOptions } from "./back-office-keyboard";

const person = (...permissions: string[]) => ({ permissions });
const owner = person("admin.catalog.view", "admin.inventory.view", "admin.dashboard.view", "pos.shift.view_all", "pos.user.view");
const shiftsOnly = person("pos.shift.view_all");
const modulesOn =
  (...ids: string[]) =>
  (id: string) =>
    ids.includes(id);

describe("the pages of Ctrl+1 to Ctrl+9", () => {
  it("are Home, then the overview of each workspace with something the person may open, in the workspaces' order", () => {
    expect(numberedPages({ user: owner, moduleOn: modulesOn() })).toEqual(["/home", "/commerce", "/stock", "/store"]);
    expect(numberedPages({ user: shiftsOnly, moduleOn: modulesOn() })).toEqual(["/home", "/store"]);
    // A distribution business lists its workspaces in its own order.
    expect(numberedPages({ user: owner, moduleOn: modulesOn(), businessType: "petroleum-b2b" })).toEqual([
      "/home",
      "/stock",
      "/commerce",
      "/store",
    ]);
  });

  it("add the standalone entries the person may open, nine at most", () => {
    const everything = person(
      ...["admin.dashboard.view", "admin.inventory.view", "admin.purchasing.po.view", "admin.sales.invoice.view", "pos.customer.view"],
      ...["pos.register.view", "admin.production.bom.view", "admin.restaurant.table.view", "admin.hr.view", "admin.payroll.view"],
    );
    const moduleOn = modulesOn("purchasing", "sales", "customer-mgmt", "production", "restaurant", "hr-core", "payroll");
    const standalone = [{ path: "/extra", permission: "admin.dashboard.view" }];
    const pages = numberedPages({ user: everything, moduleOn, standalone });
    expect(pages).toHaveLength(9);
    expect(pages[0]).toBe("/home");
    expect(pages).not.toContain("/extra");
    expect(numberedPages({ user: shiftsOnly, moduleOn, standalone: [{ path: "/extra" }] })).toEqual(["/home", "/store", "/extra"]);
  });
});

describe("the chords and shortcuts offered", () => {
  it("leave out the till's in the web application and those whose permission the person lacks", () => {
    const ids = (user: typeof owner, web: boolean) =>
      offeredChords(user, web)
        .map((entry) => entry.second)
        .join("");
    expect(ids(owner, false)).toBe("srctehpidwux");
    expect(ids(owner, true)).toBe("pidwu");
    expect(ids(shiftsOnly, true)).toBe("w");
    expect(backOfficeShortcuts(true).map((def) => def.id)).not.toContain("switchToTill");
    expect(backOfficeShortcuts(false).map((def) => def.id)).toContain("switchToTill");
  });
});

describe("the back office's keyboard", () => {
  let clock = 0;
  let timers: { at: number; run: () => void; live: boolean }[] = [];
  const advance = (ms: number) => {
    clock += ms;
    for (const timer of timers) if (timer.live && timer.at <= clock) act(() => ((timer.live = false), timer.run()));
  };

  beforeEach(() => {
    clock = 1_000_000;
    timers = [];
  });
  afterEach(() => {
    document.body.innerHTML = "";
  });

  function mount(web: boolean, user = owner) {
    const actions = {
      lock: vi.fn(),
      openSheet: vi.fn(),
      toggleSidebar: vi.fn(),
      go: vi.fn(),
      goToTill: vi.fn(),
      back: vi.fn(),
      forward: vi.fn(),
    };
    const options: BackOfficeKeyboardOptions = {
      ...actions,
      active: true,
      web,
      chords: offeredChords(user, web),
      numberedPages: ["/home", "/commerce", "/stock"],
      now: () => clock,
      setTimer: (run, ms) => {
        const timer = { at: clock + ms, run, live: true };
        timers.push(timer);
        return () => (timer.live = false);
      },
    };
    const hook = renderHook(() => useBackOfficeKeyboard(options));
    return { actions, hook };
  }

  const press = (init: KeyboardEventInit, target: EventTarget = window) =>
    act(() => void target.dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init })));

  it.each([
    ["Ctrl+L locks", { key: "l", ctrlKey: true }, "lock", undefined],
    ["Ctrl+/ opens the sheet", { key: "/", code: "Slash", ctrlKey: true }, "openSheet", undefined],
    ["? opens the sheet", { key: "?", shiftKey: true }, "openSheet", undefined],
    ["Ctrl+\\ folds the sidebar", { key: "\\", ctrlKey: true }, "toggleSidebar", undefined],
    ["[ folds the sidebar", { key: "[" }, "toggleSidebar", undefined],
    ["Ctrl+[ goes back", { key: "[", ctrlKey: true }, "back", undefined],
    ["Ctrl+] goes forward", { key: "]", ctrlKey: true }, "forward", undefined],
    ["Ctrl+, opens the settings", { key: ",", ctrlKey: true }, "go", "/settings"],
    ["Ctrl+3 opens the third page", { key: "3", ctrlKey: true }, "go", "/stock"],
    ["Ctrl+2 under an Arabic layout", { key: "٢", code: "Digit2", ctrlKey: true }, "go", "/commerce"],
    ["Ctrl+Shift+M goes to the till", { key: "M", ctrlKey: true, shiftKey: true }, "goToTill", undefined],
  ] as const)("%s", (_why, init, action, argument) => {
    const { actions } = mount(false);
    press(init);
    const called = actions[action as keyof typeof actions];
    expect(called).toHaveBeenCalledTimes(1);
    if (argument) expect(called).toHaveBeenCalledWith(argument);
  });

  it("does nothing for Ctrl+Shift+M in the web application, nor for a page number beyond the list", () => {
    const { actions } = mount(true);
    press({ key: "M", ctrlKey: true, shiftKey: true });
    press({ key: "8", ctrlKey: true });
    expect(actions.goToTill).not.toHaveBeenCalled();
    expect(actions.go).not.toHaveBeenCalled();
  });

  it("leaves [ and ? to a text field, and keys a component already took", () => {
    const { actions } = mount(false);
    const input = document.body.appendChild(document.createElement("input"));
    press({ key: "[" }, input);
    press({ key: "?", shiftKey: true }, input);
    const taken = new KeyboardEvent("keydown", { key: "l", ctrlKey: true, cancelable: true });
    taken.preventDefault();
    act(() => void window.dispatchEvent(taken));
    expect(actions.toggleSidebar).not.toHaveBeenCalled();
    expect(actions.openSheet).not.toHaveBeenCalled();
    expect(actions.lock).not.toHaveBeenCalled();
  });

  it("runs a chord whose second key comes within 1.5 seconds, showing the first key until then", () => {
    const { actions, hook } = mount(false);
    press({ key: "g" });
    expect(hook.result.current.pendingChord).toBe("g");
    advance(CHORD_WINDOW_MS - 1);
    press({ key: "p" });
    expect(actions.go).toHaveBeenCalledWith("/products");
    expect(hook.result.current.pendingChord).toBeNull();
    press({ key: "g" });
    press({ key: "x" });
    expect(actions.goToTill).toHaveBeenCalledTimes(1);
  });

  it("lets a chord lapse after 1.5 seconds, and the corner forgets the first key", () => {
    const { actions, hook } = mount(false);
    press({ key: "g" });
    advance(CHORD_WINDOW_MS + 1);
    expect(hook.result.current.pendingChord).toBeNull();
    press({ key: "p" });
    expect(actions.go).not.toHaveBeenCalled();
  });

  it("offers no chord the person may not use", () => {
    const web = mount(true, owner);
    press({ key: "g" });
    press({ key: "s" });
    expect(web.actions.go).not.toHaveBeenCalled();
    web.hook.unmount();
    const shifts = mount(false, shiftsOnly);
    press({ key: "g" });
    press({ key: "p" });
    press({ key: "g" });
    press({ key: "w" });
    expect(shifts.actions.go.mock.calls).toEqual([["/home"]]);
  });
});
