import { describe, expect, it } from "vitest";
import { act, render, screen } from "@testing-library/react";
import { createMemoryHistory, createRouter } from "@tanstack/react-router";
import { App } from "./app";
import { createPageContext } from "./page-context";
import { rootRoute } from "./router";
import { installFakeShell, setBrowserPlatform, settle } from "../test/fake-shell";

function renderAt(path: string) {
  const context = createPageContext();
  const router = createRouter({
    routeTree: rootRoute,
    context,
    history: createMemoryHistory({ initialEntries: [path] }),
  });
  return render(<App queryClient={context.queryClient} router={router as never} />);
}

describe("the frame", () => {
  it.each(["/", "/settings/users"])("shows an address it has no page for as not found, with the way to the start (%s)", async (path) => {
    renderAt(path);
    expect(await screen.findByRole("heading", { name: "Page not found" })).toBeTruthy();
    expect(screen.getByRole("link", { name: "Go to the start" }).getAttribute("href")).toBe("/");
  });

  it("draws the caption in the till on Windows", async () => {
    setBrowserPlatform("Win32");
    installFakeShell({ answers: { display_size_get: () => 100 } });
    renderAt("/");
    await act(() => settle());
    expect(document.querySelector("[data-window-caption]")).not.toBeNull();
  });
});
