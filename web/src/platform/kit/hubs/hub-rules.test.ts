import { describe, expect, it } from "vitest";
import { badgeText } from "../../../domain/kit/tiles/badge-count";
import { hubCards, hubGoesHome, type HubEntry, type HubGate } from "./hub-rules";

const ENTRIES: HubEntry[] = [
  {
    path: "/purchasing",
    labelKey: "purchasing",
    icon: "purchasing",
    permission: "po.view",
    children: [
      { path: "/purchasing/orders", labelKey: "orders", permission: "po.view" },
      { path: "/purchasing/landed-cost", labelKey: "landed", permission: "landed.view" },
      { path: "/purchasing/secret", labelKey: "secret", hidden: true },
    ],
  },
  {
    path: "/accounting",
    labelKey: "accounting",
    icon: "accounting",
    permission: "acc.view",
    module: "accounting",
    clustered: true,
    children: ["a", "b", "c"].map((name) => ({
      path: `/accounting/${name}`,
      labelKey: name,
      permission: "acc.view",
      module: "accounting",
    })),
  },
  { path: "/suppliers", labelKey: "suppliers", icon: "suppliers", permission: "suppliers.view" },
  { path: "/not-built", labelKey: "nothing", icon: "page" },
  { path: "/hidden", labelKey: "hidden", icon: "page", hidden: true },
];

function viewer(keys: string[], modules: string[]) {
  return {
    mayOpen: (gate: HubGate) => (!gate.permission || keys.includes(gate.permission)) && (!gate.module || modules.includes(gate.module)),
    hasPage: (path: string) => path !== "/not-built" && path !== "/accounting/c",
  };
}

describe("a workspace hub's cards", () => {
  it("leave out hidden entries and those with no page, dim what may not be opened, and list the child pages that may", () => {
    const cards = hubCards(ENTRIES, viewer(["po.view", "acc.view"], ["accounting"]));
    expect(cards.map((card) => [card.path, card.open, card.links.map((link) => link.path), card.pageCount])).toEqual([
      ["/purchasing", true, ["/purchasing/orders"], null],
      ["/accounting", true, [], 2],
      ["/suppliers", false, [], null],
    ]);
  });

  it("dim an entry whose module is off, even with its permission", () => {
    const [, accounting] = hubCards(ENTRIES, viewer(["acc.view"], []));
    expect([accounting!.open, accounting!.pageCount]).toEqual([false, null]);
  });

  it("go Home when nothing may be opened, but only once the modules are known", () => {
    const none = hubCards(ENTRIES, viewer([], []));
    expect(hubGoesHome(none, true)).toBe(true);
    expect(hubGoesHome(none, false)).toBe(false);
    expect(hubGoesHome(hubCards(ENTRIES, viewer(["suppliers.view"], [])), true)).toBe(false);
  });
});

describe("a badge's text", () => {
  it.each([
    [0, null],
    [null, null],
    [-3, null],
    [1, "1"],
    [99, "99"],
    [100, "99+"],
    [4500, "99+"],
  ])("for %s is %s", (count, label) => {
    expect(badgeText(count)).toBe(label);
  });
});
