import { describe, expect, it } from "vitest";
import { i18n } from "../../platform/i18n";
import { backOfficeGroups } from "../../platform/navigation/catalogue";
import { hubEntries } from "./hub-page";

describe("the workspace hubs", () => {
  it("describe every entry, in each language", async () => {
    await i18n.loadLanguages(["fr", "ar"]);
    await i18n.loadNamespaces("pos");
    const keys = backOfficeGroups().flatMap((group) => hubEntries(group).map((entry) => entry.descriptionKey!));
    for (const lng of ["en", "fr", "ar"]) {
      const missing = keys.filter((key) => !i18n.exists(key, { ns: "pos", lng }));
      expect(missing, lng).toEqual([]);
    }
  });
});
