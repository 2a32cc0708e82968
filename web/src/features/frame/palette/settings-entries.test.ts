import { describe, expect, it } from "vitest";
import { i18n } from "../../../platform/i18n";
import type { SettingsViewer } from "../../../platform/settings/catalogue";
import { entryScore } from "./palette-model";
import { settingsEntries } from "./settings-entries";

const cashier = (session: "terminal" | "web" | null): SettingsViewer => ({ user: { permissions: ["pos.menu.sell"] }, session });
const manager: SettingsViewer = { user: { permissions: ["admin.settings.view", "pos.user.view"] }, session: "web" };

async function found(viewer: SettingsViewer, language: string, query: string): Promise<string[]> {
  await i18n.loadLanguages(language);
  await i18n.loadNamespaces("admin");
  const text = i18n.getFixedT(language, "admin");
  return settingsEntries(viewer, (key) => text(key))
    .filter((entry) => entryScore(query, entry.texts) > 0)
    .map((entry) => entry.item.key);
}

describe("the palette's settings pages", () => {
  it.each([
    ["a cashier in a till", cashier("terminal"), ["account", "preferences", "device", "sync", "support"]],
    ["a cashier on the web", cashier("web"), ["account", "preferences", "device", "support"]],
    ["a session of unknown kind, taken as the web", cashier(null), ["account", "preferences", "device", "support"]],
    // People and General are navigation entries already; the pages gated on them are not.
    ["a manager on the web", manager, ["account", "preferences", "device", "receipts", "notifications", "support"]],
  ])("offers %s its pages", async (_case, viewer, keys) => {
    expect(await found(viewer, "en", "")).toEqual(keys);
  });

  it.each([
    ["its name", cashier("terminal"), "en", "this device", ["device"]],
    ["a row's name", cashier("terminal"), "en", "password", ["account"]],
    ["a row's name, with the word for settings", cashier("terminal"), "fr", "parametres historique", ["sync"]],
    ["an Arabic name written with a final haa", cashier("terminal"), "ar", "المزامنه", ["sync"]],
    ["its path", cashier("terminal"), "en", "/settings/support", ["support"]],
    ["a till's own row, in a till", cashier("terminal"), "en", "catalogue layout", ["preferences"]],
    ["a till's own row, not on the web", cashier("web"), "en", "catalogue layout", []],
    ["a row gated on a page the person sees", manager, "en", "receipt template", ["receipts"]],
    ["a row gated on a page the person does not see", cashier("web"), "en", "receipt template", []],
  ])("finds a page by %s", async (_case, viewer, language, query, keys) => {
    expect(await found(viewer, language, query)).toEqual(keys);
  });
});
