import { describe, expect, it } from "vitest";
import { codeFromName, nextNumber, slugFromName } from "./proposals";

describe("proposals", () => {
  it.each([
    ["Shift Lead", "shift_lead"],
    ["  Floor   Manager ", "_floor_manager_"],
    ["Caissier·ère (nuit)", "caissierre_nuit"],
    ["مدير", ""],
    ["Team-2 Lead", "team2_lead"],
  ])("slug of %j is %j", (name, slug) => {
    expect(slugFromName(name)).toBe(slug);
  });

  it.each([
    ["Ressources humaines", [], "DEPT", "RESSOURCES-HUMAINES"],
    ["  Café & Pâtisserie!! ", [], "DEPT", "CAFE-PATISSERIE"],
    // Cut at 20, and no dash left at the cut.
    ["International Sales Team", [], "DEPT", "INTERNATIONAL-SALES"],
    ["قسم المبيعات", [], "DEPT", "DEPT"],
    ["", [], "LEAVE", "LEAVE"],
    ["Sales", ["sales", "SALES-2"], "DEPT", "SALES-3"],
    ["Annual", ["ANNUALX"], "LEAVE", "ANNUAL"],
  ] as const)("code of %j among %j is %j", (name, taken, fallback, code) => {
    expect(codeFromName(name, taken, fallback)).toBe(code);
  });

  it.each([
    [[], "EMP-001"],
    [["MANAGER", "A-B"], "EMP-001"],
    [["EMP-007", "EMP-012", "X9"], "EMP-013"],
    [["E-099"], "E-100"],
    [["S-0009", "T-10"], "T-11"],
    [["EMP-012", "EMP-013", "EMP-014", "X-12"], "EMP-015"],
    [["W12", "W13", "Z13"], "W14"],
    [["N-99999999999999999999"], "N-100000000000000000000"],
  ])("next number after %j is %j", (existing, next) => {
    expect(nextNumber(existing)).toBe(next);
  });
});
