import { describe, expect, it } from "vitest";
import { useState } from "react";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { createBrowserHistory, createRootRoute, createRoute, createRouter, Link, Outlet, RouterProvider } from "@tanstack/react-router";
import { renderAt } from "../../../test/test-routing";
import { UnsavedChangesGuard } from "./unsaved-guard";

function Profile() {
  const [name, setName] = useState("Café Beirut");
  return (
    <>
      <input aria-label="Business name" value={name} onChange={(event) => setName(event.target.value)} />
      <Link to="/home">Home</Link>
      <Link to="/profile" search={{ tab: "social" }}>
        Social
      </Link>
      <UnsavedChangesGuard dirty={name !== "Café Beirut"} />
    </>
  );
}

async function editedProfile() {
  const router = await renderAt("/profile", { "/profile": Profile }, ["/home"]);
  fireEvent.change(screen.getByRole("textbox", { name: "Business name" }), { target: { value: "Café Byblos" } });
  return router;
}

async function follow(name: string) {
  await act(async () => {
    fireEvent.click(screen.getByRole("link", { name }));
  });
}

describe("the unsaved-changes guard", () => {
  it("holds a move away from an edited form until the person chooses to leave", async () => {
    const router = await editedProfile();
    await follow("Home");
    const dialog = screen.getByRole("dialog", { hidden: true });
    expect(within(dialog).getByRole("heading", { name: "Unsaved Changes", hidden: true })).toBeTruthy();
    expect(dialog.textContent).toContain("You have unsaved changes. Are you sure you want to leave? Your changes will be lost.");
    await act(async () => {
      fireEvent.click(within(dialog).getByRole("button", { name: "Stay", hidden: true }));
    });
    expect(router.state.location.pathname).toBe("/profile");
    expect(screen.queryByRole("dialog", { hidden: true })).toBeNull();
    expect(screen.getByRole<HTMLInputElement>("textbox", { name: "Business name" }).value).toBe("Café Byblos");
    await follow("Home");
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Leave", hidden: true }));
    });
    expect(router.state.location.pathname).toBe("/home");
  });

  it("lets an untouched form go, and a move within the same page through", async () => {
    const router = await renderAt("/profile", { "/profile": Profile }, ["/home"]);
    await follow("Home");
    expect(router.state.location.pathname).toBe("/home");
    const edited = await editedProfile();
    await follow("Social");
    expect(edited.state.location.search).toEqual({ tab: "social" });
    expect(screen.queryByRole("dialog", { hidden: true })).toBeNull();
  });

  it("asks the browser to warn before a reload only while the form is edited", async () => {
    // The page's router keeps the browser's own history, which is what hears a reload.
    const history = createBrowserHistory();
    const root = createRootRoute({ component: Outlet });
    const routeTree = root.addChildren([createRoute({ getParentRoute: () => root, path: "/", component: Profile })]);
    await act(async () => {
      render(<RouterProvider router={createRouter({ routeTree, history })} />);
    });
    const reload = () => {
      const event = new Event("beforeunload", { cancelable: true });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    };
    try {
      expect(reload()).toBe(false);
      fireEvent.change(screen.getByRole("textbox", { name: "Business name" }), { target: { value: "Café Byblos" } });
      expect(reload()).toBe(true);
    } finally {
      history.destroy();
    }
  });
});
