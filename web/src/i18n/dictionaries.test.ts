import { describe, expect, it } from "vitest";
import enNav from "./en/nav.json";
import enAdmin from "./en/admin.json";
import arNav from "./ar/nav.json";
import arAdmin from "./ar/admin.json";
import frNav from "./fr/nav.json";
import frAdmin from "./fr/admin.json";

function keys(tree: object, prefix = ""): string[] {
  return Object.entries(tree).flatMap(([key, value]) =>
    typeof value === "object" && value !== null ? keys(value, `${prefix}${key}.`) : [`${prefix}${key}`],
  );
}

function leaves(tree: object): string[] {
  return Object.values(tree).flatMap((value) => (typeof value === "object" && value !== null ? leaves(value) : [String(value)]));
}

describe("dictionaries", () => {
  it.each([
    ["nav", enNav, arNav, frNav],
    ["admin", enAdmin, arAdmin, frAdmin],
  ])("%s has every English text in Arabic and French", (_ns, en, ar, fr) => {
    expect(keys(ar).sort()).toEqual(keys(en).sort());
    expect(keys(fr).sort()).toEqual(keys(en).sort());
  });

  it("isolates inserted values and Latin names inside Arabic texts", () => {
    for (const text of [...leaves(arNav), ...leaves(arAdmin)]) {
      for (const placeholder of text.match(/\{\{\w+\}\}/g) ?? []) expect(text).toContain(`\u2068${placeholder}\u2069`);
      for (const latin of text.match(/[A-Za-z][A-Za-z0-9]*/g) ?? []) expect(text).toMatch(new RegExp(`\u2068[^\u2069]*${latin}`));
    }
  });
});
