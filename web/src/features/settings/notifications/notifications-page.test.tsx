import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { EmailPreferences } from "../../../../../contract/server";
import { resetToastsForTests, useToasts } from "../../../platform/notify/toast-store";
import { ServerCallError } from "../../../domain/lib/call-error";
import { pageObjects, PageObjectsProvider, type PageObjects } from "../../../platform/session/page-objects";
import { useSessionStore } from "../../../platform/session/session-store";
import { NotificationsPage } from "./notifications-page";

const stored: EmailPreferences = { orderUpdates: true, promotions: false, newsletter: false, systemAlerts: true };

function standIn({ read = async () => ({ userId: "usr_x", preferences: stored }) }: { read?: () => Promise<unknown> } = {}) {
  return {
    settings: {
      getUserSettings: { query: vi.fn(read) },
      updateUserPreferences: {
        mutate: vi.fn(async (input: { userId: string; preferences: EmailPreferences }) => ({
          userId: input.userId,
          preferences: input.preferences,
        })),
      },
    },
  };
}

function show(server: ReturnType<typeof standIn>) {
  const objects: PageObjects = { ...pageObjects, server: server as unknown as PageObjects["server"] };
  const queries = new QueryClient({ defaultOptions: { queries: { retry: false }, mutations: { retry: false } } });
  render(
    <QueryClientProvider client={queries}>
      <PageObjectsProvider objects={objects}>
        <NotificationsPage />
      </PageObjectsProvider>
    </QueryClientProvider>,
  );
}

const toasts = () => useToasts.getState().toasts.map((toast) => [toast.type, toast.title, toast.description ?? null]);
const signIn = () => useSessionStore.setState({ user: { id: "usr_x", email: "", name: "Maya", permissions: [] } } as never);

beforeEach(() => resetToastsForTests());
afterEach(() => useSessionStore.setState({ user: null } as never));

describe("the Notifications page", () => {
  it("saves the four choices together for the signed-in person, and only once one changed", async () => {
    signIn();
    const server = standIn();
    show(server);
    const save = await screen.findByRole("button", { name: "Save" });
    expect(save).toHaveProperty("disabled", true);
    fireEvent.click(screen.getByRole("switch", { name: "Promotions" }));
    fireEvent.click(save);
    await waitFor(() => expect(toasts()).toEqual([["success", "User preferences updated", null]]));
    expect(server.settings.updateUserPreferences.mutate).toHaveBeenCalledWith({
      userId: "usr_x",
      preferences: { ...stored, promotions: true },
    });
    expect(screen.getByRole("button", { name: "Save" })).toHaveProperty("disabled", true);
  });

  it("tells a refused save with the server's message and keeps the choice on screen", async () => {
    signIn();
    const server = standIn();
    server.settings.updateUserPreferences.mutate.mockRejectedValueOnce(new ServerCallError("The server is busy."));
    show(server);
    fireEvent.click(await screen.findByRole("switch", { name: "Newsletter" }));
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(toasts()).toEqual([["error", "Failed to update user preferences", "The server is busy."]]));
    expect(screen.getByRole("switch", { name: "Newsletter" })).toHaveProperty("checked", true);
  });

  it.each([
    ["nobody is signed in", false, async () => ({ userId: "usr_x", preferences: stored }), "User ID not found"],
    [
      "the read fails",
      true,
      async () => Promise.reject(new ServerCallError("down")),
      "Failed to load settings. Please try refreshing the page.",
    ],
  ])("says so when %s", async (_case, signedIn, read, text) => {
    if (signedIn) signIn();
    const server = standIn({ read });
    show(server);
    expect((await screen.findByRole("alert")).textContent).toContain(text);
    if (!signedIn) expect(server.settings.getUserSettings.query).not.toHaveBeenCalled();
  });
});
