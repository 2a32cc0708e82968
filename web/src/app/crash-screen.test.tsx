import { describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { CrashBoundary } from "./crash-screen";
import { createClientErrorReporter, type ClientErrorRecord } from "../platform/errors/client-errors";

function Throws({ error }: { error: unknown }): never {
  throw error;
}

function nameless(): Error {
  const error = new Error("");
  error.name = "ChunkError";
  return error;
}

function crash(error: unknown, onReload = vi.fn()): ClientErrorRecord[] {
  const reporter = createClientErrorReporter({ fetch: vi.fn(), log: () => {} });
  vi.spyOn(console, "error").mockImplementation(() => {});
  render(
    <CrashBoundary onReload={onReload} errors={reporter}>
      <p>the page</p>
      <Throws error={error} />
    </CrashBoundary>,
  );
  reporter.stop();
  return reporter.readQueue();
}

describe("crash screen", () => {
  it.each([
    ["an error with a message", new Error("cart is undefined"), "cart is undefined", "cart is undefined"],
    ["an error without a message", nameless(), "An unexpected error occurred.", "ChunkError"],
    ["a thrown text", "boom", "An unexpected error occurred.", "boom"],
  ])("%s", (_name, error, shown, reported) => {
    const reports = crash(error);
    expect(screen.getByRole("heading").textContent).toBe("Something went wrong");
    expect(screen.getByText(shown)).toBeTruthy();
    expect(screen.queryByText("the page")).toBeNull();
    expect(reports).toHaveLength(1);
    expect(reports[0]).toMatchObject({ kind: "render_crash", message: reported });
  });

  it("reports the error's stack and the component stack", () => {
    const error = new Error("no price");
    const [report] = crash(error);
    // Redacted and cut, so only its parts are checked.
    expect(report!.detail).toMatch(/^Error: no price\n\s+at /);
    expect(report!.detail).toContain("Throws");
  });

  it("reloads the application from its button", () => {
    const onReload = vi.fn();
    crash(new Error("x"), onReload);
    fireEvent.click(screen.getByRole("button", { name: "Reload Application" }));
    expect(onReload).toHaveBeenCalledTimes(1);
  });
});
