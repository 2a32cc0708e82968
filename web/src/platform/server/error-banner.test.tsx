import { afterEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { ErrorBanner } from "./error-banner";
import { markAnswered, markUnreachable } from "./connectivity";

describe("connection banner", () => {
  afterEach(() => {
    markAnswered(10);
    markAnswered(10);
  });

  it("shows while the server is out of reach and retries at once", async () => {
    const fetch = vi.spyOn(globalThis, "fetch").mockRejectedValue(new TypeError("Failed to fetch"));
    render(<ErrorBanner />);
    await act(async () => {});
    expect(screen.queryByRole("alert")).toBeNull();
    act(() => markUnreachable());
    expect(screen.getByRole("alert").textContent).toContain("Cannot connect to API server. Retrying...");
    const before = fetch.mock.calls.length;
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Retry Now" })));
    expect(fetch.mock.calls.length).toBe(before + 1);
    act(() => {
      markAnswered(20);
      markAnswered(20);
    });
    expect(screen.queryByRole("alert")).toBeNull();
  });
});
