import { describe, expect, it, vi } from "vitest";
import type { AssignedPrinter, PrinterSettings } from "../../../platform/printing/printer-store";
import type { FoundPrinter } from "./discovery";
import { assignFound, rolesOf, testPrint, unassign } from "./printer-roles";

const found = (address: string, type = "network"): FoundPrinter => ({
  key: `${type}:${address}`,
  name: `Printer ${address}`,
  kind: type as FoundPrinter["kind"],
  connection: { type, address },
  isVirtual: false,
});

const kitchen: AssignedPrinter = {
  id: "old",
  name: "Old kitchen",
  connection: { type: "serial", address: "/dev/ttyS0", baudRate: 9600 },
  paperWidth: "58mm",
  copies: 2,
  language: "ar",
};
const settings: PrinterSettings = { assignments: { kitchen }, openCashDrawerOnReceipt: true, isPrintStation: true };

describe("taking a found printer for a role", () => {
  it("replaces the role's connection and keeps its paper, copies and ticket language", () => {
    const next = assignFound(settings, "kitchen", found("10.0.0.7"));
    expect(next.assignments.kitchen).toEqual({
      id: "network:10.0.0.7",
      name: "Printer 10.0.0.7",
      connection: { type: "network", address: "10.0.0.7" },
      paperWidth: "58mm",
      copies: 2,
      language: "ar",
    });
    expect(next.openCashDrawerOnReceipt).toBe(true);
    expect(next.isPrintStation).toBe(true);
    expect(settings.assignments.kitchen).toBe(kitchen);
  });

  it("lists the roles a printer holds, by its connection, in the roles' order", () => {
    const printer = found("10.0.0.7");
    let next = assignFound(settings, "report", printer);
    next = assignFound(next, "receipt", printer);
    expect(rolesOf(next.assignments, printer)).toEqual(["receipt", "report"]);
    expect(rolesOf(next.assignments, found("10.0.0.7", "system"))).toEqual([]);
    expect(rolesOf(unassign(next, "receipt").assignments, printer)).toEqual(["report"]);
  });
});

describe("the test page", () => {
  const receipt: AssignedPrinter = { ...kitchen, connection: { type: "network", address: "127.0.0.1:9100" }, paperWidth: null, copies: 3 };

  it.each([
    ["answered", { kind: "answered" }],
    ["noAnswer", { kind: "noAnswer" }],
    ["cannotAnswer", { kind: "cannotAnswer" }],
    ["something else", { kind: "cannotAnswer" }],
  ])("the till's answer %s", async (answer, outcome) => {
    const run = vi.fn(async () => answer);
    expect(await testPrint(run, { printer: receipt, role: "receipt", receiptPaper: "58mm", desktop: true })).toEqual(outcome);
  });

  it("prints the receipt role on the receipt template's paper, other roles on their own, one copy each", async () => {
    const run = vi.fn(async (_config: unknown) => "answered");
    await testPrint(run, { printer: receipt, role: "receipt", receiptPaper: "58mm", desktop: true });
    await testPrint(run, { printer: kitchen, role: "kitchen", receiptPaper: "80mm", desktop: true });
    await testPrint(run, { printer: receipt, role: "receipt", receiptPaper: null, desktop: true });
    expect(run.mock.calls.map(([config]) => config)).toEqual([
      { connectionType: "network", address: "127.0.0.1:9100", paperWidth: "58mm", baudRate: 115_200, copies: 1 },
      { connectionType: "serial", address: "/dev/ttyS0", paperWidth: "58mm", baudRate: 9600, copies: 1 },
      { connectionType: "network", address: "127.0.0.1:9100", paperWidth: "80mm", baudRate: 115_200, copies: 1 },
    ]);
  });

  it("asks the till nothing with no printer for the role or outside the till, and tells a failure with its text", async () => {
    const run = vi.fn(async () => {
      throw new Error("Connection refused");
    });
    expect(await testPrint(run, { printer: undefined, role: "receipt", receiptPaper: null, desktop: true })).toEqual({ kind: "noPrinter" });
    expect(await testPrint(run, { printer: receipt, role: "receipt", receiptPaper: null, desktop: false })).toEqual({
      kind: "outsideTill",
    });
    expect(run).not.toHaveBeenCalled();
    expect(await testPrint(run, { printer: receipt, role: "receipt", receiptPaper: null, desktop: true })).toEqual({
      kind: "failed",
      error: "Connection refused",
    });
  });
});
