import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { addToast, pauseToast, registerOfflineRefusals, resetToastsForTests, resumeToast, toast, useToasts } from "./toast-store";
import { Toaster } from "./toaster";

const titles = () => useToasts.getState().toasts.map((t) => t.title);

describe("toasts", () => {
  beforeEach(() => {
    resetToastsForTests();
    vi.useFakeTimers();
  });
  afterEach(() => vi.useRealTimers());

  it.each([
    ["a plain toast", { type: "info" as const, title: "t" }, 5000],
    ["a permission toast", { type: "error" as const, title: "t", permission: "pos.refund" }, 8000],
    ["its own duration", { type: "success" as const, title: "t", duration: 1500 }, 1500],
  ])("%s lasts %i ms", (_name, newToast, ms) => {
    addToast(newToast);
    vi.advanceTimersByTime(ms - 1);
    expect(titles()).toEqual(["t"]);
    vi.advanceTimersByTime(1);
    expect(titles()).toEqual([]);
  });

  it("keeps the newest five of a burst", () => {
    for (let i = 1; i <= 7; i++) toast.success(`saved ${i}`);
    expect(titles()).toEqual(["saved 3", "saved 4", "saved 5", "saved 6", "saved 7"]);
  });

  it("replaces a shown toast with the same key, and its timer stops", () => {
    toast.warning("Needs the connection", "first", "needs-connection");
    vi.advanceTimersByTime(4000);
    toast.warning("Needs the connection", "second", "needs-connection");
    expect(useToasts.getState().toasts.map((t) => t.description)).toEqual(["second"]);
    vi.advanceTimersByTime(4999);
    expect(titles()).toEqual(["Needs the connection"]);
  });

  it("keys toasts that carry an offline refusal sentence", () => {
    registerOfflineRefusals(["Returns need the connection."]);
    toast.error("Operation failed", "Returns need the connection.");
    toast.error("Returns need the connection.");
    expect(useToasts.getState().toasts.map((t) => t.key)).toEqual(["offline:Returns need the connection."]);
  });

  it("pauses with the remaining time kept", () => {
    const id = toast.error("x");
    vi.advanceTimersByTime(3000);
    pauseToast(id);
    vi.advanceTimersByTime(60_000);
    expect(titles()).toEqual(["x"]);
    resumeToast(id);
    vi.advanceTimersByTime(1999);
    expect(titles()).toEqual(["x"]);
    vi.advanceTimersByTime(1);
    expect(titles()).toEqual([]);
  });

  it("runs an action and dismisses; errors go to the alert region", () => {
    const undo = vi.fn();
    render(<Toaster />);
    act(() => {
      toast.action("Line removed", { label: "Undo", onClick: undo });
      toast.error("Print failed", "Paper out");
    });
    fireEvent.click(screen.getByRole("button", { name: "Undo" }));
    expect(undo).toHaveBeenCalledTimes(1);
    expect(titles()).toEqual(["Print failed"]);
    expect(screen.getByRole("alert").textContent).toContain("Paper out");
    fireEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    expect(titles()).toEqual([]);
  });

  it("an action toast lasts 10,000 ms", () => {
    toast.action("Line removed", { label: "Undo", onClick: () => {} });
    vi.advanceTimersByTime(9999);
    expect(titles()).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(titles()).toHaveLength(0);
  });
});
