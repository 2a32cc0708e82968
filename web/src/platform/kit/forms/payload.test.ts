import { describe, expect, it } from "vitest";
import { isChanged, nullWhenEmpty, omitWhenEmpty, onlyChanged, trimmed } from "./payload";

describe("a form's payload", () => {
  it.each([
    ["  Main till ", "Main till", "Main till"],
    ["   ", "", null],
    [null, "", null],
    [undefined, "", null],
  ])("%j is trimmed to %j and sent as %j", (text, trim, sent) => {
    expect(trimmed(text)).toBe(trim);
    expect(nullWhenEmpty(text)).toBe(sent);
  });

  it("leaves out what is empty but keeps a deliberate null, a zero and false", () => {
    expect(omitWhenEmpty({ reference: "  ", notes: " paid ", taxId: undefined, parent: null, amount: 0, active: false })).toEqual({
      notes: "paid",
      parent: null,
      amount: 0,
      active: false,
    });
  });

  it("sends only what changed, comparing lists and objects by content", () => {
    interface Profile extends Record<string, unknown> {
      name: string;
      tags: string[];
      address: { city: string; street: string };
      logo: string | null;
      phone?: string | null;
    }
    const loaded: Profile = { name: "Café Beirut", tags: ["a", "b"], address: { city: "Beirut", street: "Hamra" }, logo: null };
    expect(
      onlyChanged<Profile>(loaded, { name: "Café Beirut", tags: ["a", "b"], address: { street: "Hamra", city: "Beirut" }, logo: null }),
    ).toEqual({});
    expect(
      onlyChanged<Profile>(loaded, { name: "Café Byblos", tags: ["b", "a"], address: { city: "Beirut", street: "Hamra" }, logo: "k1" }),
    ).toEqual({
      name: "Café Byblos",
      tags: ["b", "a"],
      logo: "k1",
    });
    expect(isChanged<Profile>(loaded, { ...loaded, phone: undefined })).toBe(false);
    expect(isChanged<{ phone: string | null }>({ phone: null }, { phone: "" })).toBe(true);
  });
});
