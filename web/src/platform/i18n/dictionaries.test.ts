import { describe, expect, it, vi } from "vitest";
import { RULE_SENTENCES } from "../../../../contract/rules/sentences";
import { TILL_SENTENCES } from "../../domain/till-core/sentences";
import { laterFiles } from "./later-files";
import {
  FIRST_SCREEN_NAMESPACES,
  firstScreenFilePaths,
  loadAreaTexts,
  loadDictionaries,
  mergeDictionaries,
  namespaces,
  readNamespace,
  type Tree,
} from ".";

const dictionaries = await loadDictionaries();

function keys(tree: object, prefix = ""): string[] {
  return Object.entries(tree).flatMap(([key, value]) =>
    typeof value === "object" && value !== null ? keys(value as object, `${prefix}${key}.`) : [`${prefix}${key}`],
  );
}

function textAt(tree: object, key: string): unknown {
  return key.split(".").reduce<unknown>((node, part) => (node as Record<string, unknown> | undefined)?.[part], tree);
}

function leaves(tree: object): string[] {
  return Object.values(tree).flatMap((value) => (typeof value === "object" && value !== null ? leaves(value as object) : [String(value)]));
}

describe("dictionaries", () => {
  it.each(namespaces.map((ns) => [ns]))("%s has every English text in Arabic and French", (ns) => {
    const en = keys(dictionaries.en?.[ns] ?? {}).sort();
    expect(keys(dictionaries.ar?.[ns] ?? {}).sort()).toEqual(en);
    expect(keys(dictionaries.fr?.[ns] ?? {}).sort()).toEqual(en);
  });

  // A refusal's message is the rules' English; the screen shows the dictionary's.
  it.each([
    ["the shared rules", RULE_SENTENCES],
    ["the till's own rules", TILL_SENTENCES],
  ])("says in English what %s say, key for key", (_whose, sentences) => {
    const english = dictionaries.en?.pos ?? {};
    for (const key of keys(sentences)) expect([key, textAt(english, key)]).toEqual([key, textAt(sentences, key)]);
  });

  it("isolates inserted values and Latin names inside Arabic texts", () => {
    // A date, a count, a percent or a sentence already written in Arabic
    // takes the direction of the text around it.
    const bare = new Set(["{{when}}", "{{status}}", "{{percent}}", "{{n}}"]);
    for (const text of leaves(dictionaries.ar)) {
      for (const placeholder of text.match(/\{\{\w+\}\}/g) ?? []) {
        if (!bare.has(placeholder)) expect(text).toContain(`\u2068${placeholder}\u2069`);
      }
      for (const latin of text.replace(/\{\{\w+\}\}/g, "").match(/[A-Za-z][A-Za-z0-9]*/g) ?? [])
        expect(text).toMatch(new RegExp(`\u2068[^\u2069]*${latin}`));
    }
  });

  it("points Arabic keyboard hints onwards to the left, each cue set off as the others are", () => {
    // Right to left, the next field is on the left; a full stop before the
    // cue lands in the middle of the line, between the sentence and its key.
    const cues = leaves(dictionaries.ar).filter((text) => text.includes("\u2068Tab\u2069"));
    expect(cues.length).toBeGreaterThan(0);
    for (const text of cues) expect(text).toMatch(/ · \u2068Tab\u2069 ←$/u);
  });

  it("never elides before Tivra in French", () => {
    // "À propos de Tivra", "que Tivra": the name starts with a consonant.
    for (const text of leaves(dictionaries.fr)) expect(text).not.toMatch(/['’]Tivra/);
  });

  it("merges the feature files of a namespace and refuses a key given twice", () => {
    const merged = mergeDictionaries({
      "./en/auth.json": { a: "A" },
      "./en/auth.pairing.json": { pair: { title: "T" } },
    });
    expect(merged.en.auth).toEqual({ a: "A", pair: { title: "T" } });
    expect(() => mergeDictionaries({ "./en/auth.json": { a: "A" }, "./en/auth.x.json": { a: "B" } })).toThrow(
      "dictionary key a is given twice",
    );
    expect(() => mergeDictionaries({ "./en/nope.json": {} })).toThrow("names no namespace");
  });

  it("lists the first screen's files in the page's start and every other file in the later list", () => {
    const namespaceOf = (path: string) => /^\.\/\w+\/(\w+)/.exec(path)?.[1] ?? "";
    const all = Object.keys(import.meta.glob("./*/*.json")).sort();
    // Of "admin", only its own file: its features' files are the areas'.
    const first = all.filter(
      (path) => (FIRST_SCREEN_NAMESPACES as readonly string[]).includes(namespaceOf(path)) && !/\/admin\.[\w-]+\.json$/.test(path),
    );
    expect(first).toContain("./en/admin.json");
    expect(firstScreenFilePaths().sort()).toEqual(first);
    expect(Object.keys(laterFiles).sort()).toEqual(all.filter((path) => !first.includes(path)));
  });

  it("reads a first-screen namespace whole once an area's texts are loaded", async () => {
    const account = (tree: Tree) => (tree.settingsApp as Tree | undefined)?.items;
    const before = await readNamespace("fr", "admin");
    expect(account(before)).toBeUndefined();
    expect((before.permissions as Tree).denied).toBeDefined();
    await loadAreaTexts();
    const after = await readNamespace("fr", "admin");
    expect((account(after) as Tree).account).toBe((account(dictionaries.fr.admin) as Tree).account);
    expect((after.permissions as Tree).denied).toEqual((before.permissions as Tree).denied);
  });

  it("has every area route wait for the whole reading, not only the first one to ask", async () => {
    vi.resetModules();
    const fresh = await import(".");
    await fresh.dictionariesReady;
    // "pos" already in, so that nothing but the whole reading keeps a route waiting.
    await fresh.i18n.loadNamespaces("pos");
    const first = fresh.loadAreaTexts();
    await fresh.loadAreaTexts();
    expect(fresh.i18n.getResource(fresh.i18n.language, "admin", "settingsApp.items.account")).toBeDefined();
    await first;
  });

  it("reads whole a namespace whose reading was on its way when the area's texts were asked for", async () => {
    vi.resetModules();
    const fresh = await import(".");
    await fresh.dictionariesReady;
    const reading = fresh.readNamespace("ar", "admin");
    await fresh.loadAreaTexts();
    expect(((await reading).settingsApp as Tree).items).toBeDefined();
  });
});
