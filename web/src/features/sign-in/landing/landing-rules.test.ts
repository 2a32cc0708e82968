import { describe, expect, it } from "vitest";
import type { Register } from "../../../../../contract/server";
import { chooseRegister, landingTarget, type LandingInput } from "./landing-rules";

const person = (permissions: string[], role = "cashier", vertical: string | null = null) => ({ permissions, role, vertical });
const input = (overrides: Partial<LandingInput>): LandingInput => ({
  sessionType: "terminal",
  user: person([]),
  registerId: "reg_front",
  redirect: undefined,
  preferredMode: "pos",
  ...overrides,
});

describe("landing", () => {
  it.each<[string, Partial<LandingInput>, string]>([
    ["web, back-office key", { sessionType: "web", user: person(["pos.shift.view_all"]) }, "go /home"],
    ["web, self service only", { sessionType: "web", user: person(["hr.self.view"]) }, "go /my"],
    ["web, nothing", { sessionType: "web", user: person(["pos.menu.sell"]) }, "go /no-access"],
    ["web, user not known yet", { sessionType: "web", user: null }, "wait"],
    ["till without a register", { registerId: null, redirect: "/orders" }, "chooseRegister"],
    ["a driver, even with a return path", { user: person([], "driver"), redirect: "/orders" }, "go /deliveries"],
    ["a safe return path", { redirect: "/transactions?page=2" }, "go /transactions?page=2"],
    ["a return path of two slashes", { redirect: "//evil.example" }, "go /sale"],
    ["a return path with a control character", { redirect: "/a\tb" }, "go /sale"],
    ["distribution business with the dashboard", { user: person(["admin.dashboard.view"], "manager", "petroleum-b2b") }, "go /home"],
    ["back-office mode with the dashboard", { user: person(["admin.dashboard.view"], "manager"), preferredMode: "admin" }, "go /home"],
    ["back-office mode without the dashboard", { user: person(["admin.catalog.view"], "manager"), preferredMode: "admin" }, "go /sale"],
    ["the dashboard in till mode", { user: person(["admin.dashboard.view"], "manager") }, "go /sale"],
  ])("%s", (_case, overrides, expected) => {
    const landing = landingTarget(input(overrides));
    expect(landing.kind === "go" ? `go ${landing.to}` : landing.kind).toBe(expected);
  });
});

const register = (id: string, status: Register["status"]): Register => ({ id, name: `Till ${id}`, status, locationName: "Main" });

describe("register choice", () => {
  it.each<[string, Register[], string | null, string]>([
    ["bound and active", [register("a", "active"), register("b", "active")], "a", "take a"],
    ["bound and inactive", [register("a", "inactive"), register("b", "active")], "a", "boundUnusable inactive"],
    ["bound and in maintenance", [register("a", "maintenance")], "a", "boundUnusable maintenance"],
    ["bound to one that is gone", [register("b", "active")], "a", "boundMissing"],
    ["free with one active", [register("a", "inactive"), register("b", "active")], null, "take b"],
    ["free with none active", [register("a", "maintenance")], null, "noneActive"],
    ["free with several active", [register("a", "active"), register("b", "inactive"), register("c", "active")], null, "ask a,c"],
  ])("%s", (_case, registers, bound, expected) => {
    const choice = chooseRegister(registers, bound);
    const text =
      choice.kind === "take"
        ? `take ${choice.registerId}`
        : choice.kind === "boundUnusable"
          ? `boundUnusable ${choice.status}`
          : choice.kind === "ask"
            ? `ask ${choice.registers.map((one) => one.id).join(",")}`
            : choice.kind;
    expect(text).toBe(expected);
  });
});
