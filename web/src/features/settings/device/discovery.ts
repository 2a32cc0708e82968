// Finding the printers this till can reach: the three discovery commands run
// together and their answers are listed in one order (attached and network
// printers, Bluetooth LE printers, the system's print queues). A command that
// fails, or that has not answered within its time, counts as having found
// nothing; its failure is shown only when no command found anything, since a
// till without Bluetooth or a spooler is no fault of the shop's.
import type { PrinterConnection } from "../../../platform/printing/printer-store";

export const DISCOVERY_LIMIT_MS = 20_000;
export const UNKNOWN_BLE_NAME = "Unknown BLE Printer";

export type FoundKind = "usb" | "serial" | "bluetoothSpp" | "network" | "system" | "bluetoothLe";

export interface FoundPrinter {
  /** Unique within one discovery: the command's id ("usb:04B8:0E15", "system:Kitchen") or the BLE device's id. */
  key: string;
  name: string;
  kind: FoundKind;
  connection: PrinterConnection;
  isVirtual: boolean;
}

export interface Discovery {
  printers: FoundPrinter[];
  /** The first failure's text, shown only when nothing was found. */
  error: string | null;
}

type Run = (command: "discover_printers" | "discover_ble_printers" | "discover_system_printers", args: object) => Promise<unknown>;

const KIND_PREFIXES = ["usb:", "serial:", "bt:", "network:", "system:"];

/** A discovered printer's address: its id without the kind prefix. */
export function addressOf(id: string): string {
  const prefix = KIND_PREFIXES.find((candidate) => id.startsWith(candidate));
  return prefix ? id.slice(prefix.length) : id;
}

const KINDS: readonly string[] = ["usb", "serial", "bluetoothSpp", "network", "system"];

function readDiscovered(value: unknown): FoundPrinter | null {
  if (!value || typeof value !== "object") return null;
  const { id, name, connectionType, isVirtual } = value as Record<string, unknown>;
  if (typeof id !== "string" || id === "" || typeof connectionType !== "string" || !KINDS.includes(connectionType)) return null;
  const address = addressOf(id);
  if (address === "") return null;
  return {
    key: id,
    name: typeof name === "string" && name.trim() !== "" ? name : id,
    kind: connectionType as FoundKind,
    connection: { type: connectionType, address },
    isVirtual: isVirtual === true,
  };
}

function readBle(value: unknown): FoundPrinter | null {
  if (!value || typeof value !== "object") return null;
  const { id, name } = value as Record<string, unknown>;
  if (typeof id !== "string" || id === "") return null;
  return {
    key: `ble:${id}`,
    name: typeof name === "string" && name.trim() !== "" ? name : UNKNOWN_BLE_NAME,
    kind: "bluetoothLe",
    connection: { type: "bluetoothLe", address: id },
    isVirtual: false,
  };
}

/** Settles with the command's answer, or rejects when it takes longer than `ms`. */
function withinLimit<T>(promise: Promise<T>, ms: number): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no answer within ${Math.round(ms / 1000)} s`)), ms);
    promise.then(
      (value) => (clearTimeout(timer), resolve(value)),
      (error: unknown) => (clearTimeout(timer), reject(error)),
    );
  });
}

function failureText(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === "string" ? error : String(error);
}

/**
 * The demo's network printer, which the till was told of at its start and
 * which announces itself nowhere: listed as a network printer, so that a
 * till started by the run command finds it as a shop finds its own.
 */
export function demoFound(address: string): FoundPrinter {
  return {
    key: `network:${address}`,
    name: `Network Printer (${address})`,
    kind: "network",
    connection: { type: "network", address },
    isVirtual: false,
  };
}

export interface DiscoveryOptions {
  includeAllSerial: boolean;
  demoPrinter?: string | null;
  limitMs?: number;
}

export async function discoverPrinters(run: Run, options: DiscoveryOptions): Promise<Discovery> {
  const limit = options.limitMs ?? DISCOVERY_LIMIT_MS;
  const calls: [Promise<unknown>, (value: unknown) => FoundPrinter | null][] = [
    [run("discover_printers", { includeAllSerial: options.includeAllSerial }), readDiscovered],
    [run("discover_ble_printers", {}), readBle],
    [run("discover_system_printers", {}), readDiscovered],
  ];
  const answers = await Promise.allSettled(calls.map(([call]) => withinLimit(call, limit)));
  const printers: FoundPrinter[] = [];
  const seen = new Set<string>();
  let error: string | null = null;
  const add = (printer: FoundPrinter | null) => {
    if (!printer || seen.has(printer.key)) return;
    seen.add(printer.key);
    printers.push(printer);
  };
  answers.forEach((answer, index) => {
    if (answer.status === "rejected") {
      error ??= failureText(answer.reason);
    } else if (Array.isArray(answer.value)) {
      for (const entry of answer.value) add(calls[index]![1](entry));
    } else {
      error ??= "the till's answer was not a list";
    }
    if (index === 0 && options.demoPrinter) add(demoFound(options.demoPrinter));
  });
  return { printers, error: printers.length === 0 ? error : null };
}
