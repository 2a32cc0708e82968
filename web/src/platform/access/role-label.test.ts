import { describe, expect, it } from "vitest";
import french from "../i18n/fr/pos.frame.json";
import { roleLabel } from "./role-label";

const builtIn = french.roles.builtIn as Record<string, string>;
const inFrench = (key: string) => builtIn[key.replace("roles.builtIn.", "")] ?? key;

describe("a role's name on screen", () => {
  it.each([
    ["a built-in role under its English name is translated", { role: "cashier", roleName: "Cashier" }, "Caissier"],
    ["a built-in role without a name is translated", { role: "driver", roleName: "" }, "Livreur"],
    ["a built-in role the business renamed keeps its name", { role: "cashier", roleName: " Till staff " }, "Till staff"],
    ["a business's own role keeps its name", { role: "owner", roleName: "Owner" }, "Owner"],
    ["a role with no name reads its slug in words", { role: "night_shift", roleName: null }, "Night Shift"],
  ])("%s", (_, role, label) => {
    expect(roleLabel(role, inFrench)).toBe(label);
  });
});
