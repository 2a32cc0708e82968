import { afterEach, describe, expect, it, vi } from "vitest";
import { installScrollingMarker } from "./scrolling";

describe("scrolling marker", () => {
  afterEach(() => vi.useRealTimers());

  it("marks the scrolled element until 1,000 ms after its last scroll", () => {
    vi.useFakeTimers();
    const stop = installScrollingMarker(document);
    const list = document.body.appendChild(document.createElement("div"));
    list.dispatchEvent(new Event("scroll"));
    expect(list.classList.contains("is-scrolling")).toBe(true);
    vi.advanceTimersByTime(900);
    list.dispatchEvent(new Event("scroll"));
    vi.advanceTimersByTime(900);
    expect(list.classList.contains("is-scrolling")).toBe(true);
    vi.advanceTimersByTime(100);
    expect(list.classList.contains("is-scrolling")).toBe(false);
    stop();
    list.remove();
  });

  it("marks the document element for a scroll of the document", () => {
    vi.useFakeTimers();
    const stop = installScrollingMarker(document);
    document.dispatchEvent(new Event("scroll"));
    expect(document.documentElement.classList.contains("is-scrolling")).toBe(true);
    expect(document.body.classList.contains("is-scrolling")).toBe(false);
    stop();
  });
});
