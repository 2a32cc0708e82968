import { afterEach, describe, expect, it } from "vitest";
import { backToAppPath, forgetAppPathForTests, rememberAppPath } from "./app-path";

describe("Back to app", () => {
  afterEach(() => forgetAppPathForTests());

  it("goes to the area's start until the person has been anywhere outside the settings", () => {
    rememberAppPath("/settings/account");
    expect([backToAppPath(true), backToAppPath(false)]).toEqual(["/home", "/sale"]);
  });

  it("goes to the last path outside the settings, with its search, whatever settings pages came after", () => {
    rememberAppPath("/orders", "/orders?page=2");
    rememberAppPath("/settings/preferences");
    rememberAppPath("/settings");
    expect(backToAppPath(true)).toBe("/orders?page=2");
  });
});
