// What the device page changes in the till's printer settings, and its test
// page: a found printer taken for a role (its connection as the print
// commands take it), a role let go, and the test print's outcome for a role,
// told apart by the till's answer word.
import {
  PRINTER_ROLES,
  printerConfigFor,
  type PrinterAssignments,
  type AssignedPrinter,
  type PrinterRole,
  type PrinterSettings,
} from "../../../platform/printing/printer-store";
import type { FoundPrinter } from "./discovery";

export function assignFound(settings: PrinterSettings, role: PrinterRole, found: FoundPrinter): PrinterSettings {
  const kept = settings.assignments[role];
  const printer: AssignedPrinter = {
    id: found.key,
    name: found.name,
    connection: found.connection,
    // The role's paper, copies and ticket language stay when its printer changes.
    paperWidth: kept?.paperWidth ?? null,
    copies: kept?.copies ?? null,
    language: kept?.language ?? null,
  };
  return { ...settings, assignments: { ...settings.assignments, [role]: printer } };
}

export function unassign(settings: PrinterSettings, role: PrinterRole): PrinterSettings {
  const assignments = { ...settings.assignments };
  delete assignments[role];
  return { ...settings, assignments };
}

/** The roles a found printer holds now. */
export function rolesOf(assignments: PrinterAssignments, found: FoundPrinter): PrinterRole[] {
  return PRINTER_ROLES.filter((role) => {
    const connection = assignments[role]?.connection;
    return connection?.type === found.connection.type && connection.address === found.connection.address;
  });
}

export type TestPrintOutcome =
  { kind: "answered" | "noAnswer" | "cannotAnswer" } | { kind: "failed"; error: string } | { kind: "noPrinter" } | { kind: "outsideTill" };

type RunTestPrint = (printer: ReturnType<typeof printerConfigFor>) => Promise<unknown>;

/**
 * Sends the test page to the role's printer. The receipt role prints on the
 * paper of the business's receipt template, as its receipts do.
 */
export async function testPrint(
  run: RunTestPrint,
  target: { printer: AssignedPrinter | undefined; role: PrinterRole; receiptPaper: string | null | undefined; desktop: boolean },
): Promise<TestPrintOutcome> {
  if (!target.desktop) return { kind: "outsideTill" };
  if (!target.printer) return { kind: "noPrinter" };
  const paperWidth = target.role === "receipt" ? target.receiptPaper || null : null;
  try {
    const answer = await run(printerConfigFor(target.printer, { paperWidth }));
    // A spooler queue is the one printer that cannot answer; an unknown word is taken as it.
    return { kind: answer === "answered" || answer === "noAnswer" ? answer : "cannotAnswer" };
  } catch (error) {
    return { kind: "failed", error: error instanceof Error ? error.message : String(error) };
  }
}
