import { createMemoryHistory, createRootRoute, createRouter, RouterProvider } from "@tanstack/react-router";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { SideNavigation } from "./side-navigation";
import { withQueries } from "../../test/queries";

const cashier = { permissions: ["pos.sale.create", "pos.shift.open", "pos.cash.drop"] };
const manager = { permissions: ["pos.sale.create", "pos.shift.open", "pos.shift.close"] };

async function showSidebar(user: { permissions: string[] }, hasOpenShift: boolean, onEndShift = vi.fn()) {
  const sidebar = () => (
    <SideNavigation
      user={user}
      web={false}
      hasOpenShift={hasOpenShift}
      onEndShift={onEndShift}
      onCommandPaletteOpen={vi.fn()}
      onLock={vi.fn()}
      onLogout={vi.fn()}
    />
  );
  const router = createRouter({
    routeTree: createRootRoute({ component: sidebar }),
    history: createMemoryHistory({ initialEntries: ["/sale"] }),
  });
  render(<RouterProvider router={router} />, { wrapper: withQueries() });
  await screen.findByRole("button", { name: "Search" });
  return onEndShift;
}

afterEach(cleanup);

describe("the sidebar's End Shift", () => {
  it.each([
    ["a cashier who may not close shifts, with a shift open", cashier, true, false],
    ["a manager, with a shift open", manager, true, true],
    ["a manager, with no shift open", manager, false, false],
  ])("%s", async (_, user, hasOpenShift, shown) => {
    await showSidebar(user, hasOpenShift);
    expect(screen.queryByRole("button", { name: "End Shift" }) !== null).toBe(shown);
  });

  it("asks for the close when pressed", async () => {
    const onEndShift = await showSidebar(manager, true);
    fireEvent.click(screen.getByRole("button", { name: "End Shift" }));
    expect(onEndShift).toHaveBeenCalledOnce();
  });
});
