import { describe, expect, it } from "vitest";
import { createMemoryHistory, createRootRouteWithContext, createRouter, Outlet } from "@tanstack/react-router";
import { buildRouteTree } from "../app/route-tree";
import type { PageContext } from "../app/page-context";
import { i18n } from "../i18n";
import { matchScore } from "./palette-model";
import { settingsPages, settingsSearchTexts, visibleSettingsPages } from "./settings-entries";

describe("the palette's settings pages", () => {
  it.each([
    ["a till session", "terminal", ["account", "sync"]],
    ["a web session", "web", ["account"]],
    ["a session of unknown kind, taken as the web", null, ["account"]],
  ] as const)("in %s: %j", (_case, session, keys) => {
    expect(visibleSettingsPages(session).map((page) => page.key)).toEqual(keys);
  });

  it.each([...settingsPages.map((page) => [page.path, true] as const), ["/settings/preferences", false] as const])(
    "%s is a page the till has: %s",
    async (path, has) => {
      const root = createRootRouteWithContext<PageContext>()({ component: Outlet });
      const state = { user: { permissions: [] }, sessionType: "terminal" };
      const router = createRouter({
        routeTree: buildRouteTree(root),
        context: { session: { getState: () => state } } as unknown as PageContext,
        history: createMemoryHistory({ initialEntries: [path] }),
      });
      await router.load();
      expect(router.state.matches.some((match) => match.fullPath === path)).toBe(has);
    },
  );

  it.each([
    ["en", "password", "account"],
    ["en", "history", "sync"],
    ["fr", "parametres compte", "account"],
    ["ar", "المزامنة", "sync"],
    ["en", "/settings/sync", "sync"],
  ])("in %s, %j finds %s by its name, its rows or its path", async (language, query, key) => {
    const text = i18n.getFixedT(language, "pos");
    const found = settingsPages.filter(
      (page) =>
        matchScore(
          query,
          settingsSearchTexts(page, (k) => text(k)),
        ) > 0,
    );
    expect(found.map((page) => page.key)).toEqual([key]);
  });
});
