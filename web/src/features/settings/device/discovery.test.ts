import { afterEach, describe, expect, it, vi } from "vitest";
import { addressOf, discoverPrinters, DISCOVERY_LIMIT_MS } from "./discovery";

type Answers = Partial<Record<"discover_printers" | "discover_ble_printers" | "discover_system_printers", () => Promise<unknown>>>;

function till(answers: Answers) {
  const calls: [string, object][] = [];
  const run = (command: keyof Answers, args: object) => {
    calls.push([command, args]);
    return answers[command]?.() ?? Promise.resolve([]);
  };
  return { run, calls };
}

const usb = { id: "usb:04B8:0E15:X1", name: "TM-T20", connectionType: "usb", isOnline: true, isVirtual: false };
const network = { id: "network:192.168.1.40", name: "Network Printer (192.168.1.40)", connectionType: "network", isVirtual: false };
const queue = { id: "system:Kitchen", name: "Kitchen", connectionType: "system", isVirtual: false };
const pdf = { id: "system:PDF", name: "PDF", connectionType: "system", isVirtual: true };
const ble = { id: "00:11:22:AA:BB:01", name: "SPP-R310", rssi: -58, serviceUuids: [], matchedProfile: "x" };
const nameless = { id: "00:11:22:AA:BB:09", name: null, rssi: null, serviceUuids: [], matchedProfile: null };

afterEach(() => vi.useRealTimers());

describe("finding printers", () => {
  it("lists the three answers in order: attached and network, Bluetooth LE, print queues", async () => {
    const { run, calls } = till({
      discover_printers: async () => [usb, network],
      discover_ble_printers: async () => [ble, nameless],
      discover_system_printers: async () => [queue, pdf],
    });
    const found = await discoverPrinters(run, { includeAllSerial: true });
    expect(found.error).toBeNull();
    expect(found.printers.map((p) => [p.name, p.kind, p.connection.type, p.connection.address, p.isVirtual])).toEqual([
      ["TM-T20", "usb", "usb", "04B8:0E15:X1", false],
      ["Network Printer (192.168.1.40)", "network", "network", "192.168.1.40", false],
      ["SPP-R310", "bluetoothLe", "bluetoothLe", "00:11:22:AA:BB:01", false],
      ["Unknown BLE Printer", "bluetoothLe", "bluetoothLe", "00:11:22:AA:BB:09", false],
      ["Kitchen", "system", "system", "Kitchen", false],
      ["PDF", "system", "system", "PDF", true],
    ]);
    expect(calls).toEqual([
      ["discover_printers", { includeAllSerial: true }],
      ["discover_ble_printers", {}],
      ["discover_system_printers", {}],
    ]);
  });

  it.each([
    [
      "one command fails while another finds a printer: no error shown",
      { discover_ble_printers: () => Promise.reject(new Error("No BLE adapter found")), discover_system_printers: async () => [queue] },
      ["Kitchen"],
      null,
    ],
    [
      "every command finds nothing and one failed: its failure shows",
      { discover_ble_printers: () => Promise.reject(new Error("No BLE adapter found")) },
      [],
      "No BLE adapter found",
    ],
    [
      "a rejection with a bare text still shows",
      { discover_printers: () => Promise.reject("bridge closed"), discover_ble_printers: () => Promise.reject(new Error("later")) },
      [],
      "bridge closed",
    ],
    ["nothing found and nothing failed: no error", {}, [], null],
  ] as const)("%s", async (_case, answers, names, error) => {
    const found = await discoverPrinters(till(answers as Answers).run, { includeAllSerial: false });
    expect(found.printers.map((p) => p.name)).toEqual(names);
    expect(found.error).toBe(error);
  });

  it("a command that never answers is counted as failed once its time is up, and the others still list", async () => {
    vi.useFakeTimers();
    const pending = discoverPrinters(
      till({ discover_ble_printers: () => new Promise(() => {}), discover_system_printers: async () => [queue] }).run,
      { includeAllSerial: false },
    );
    await vi.advanceTimersByTimeAsync(DISCOVERY_LIMIT_MS);
    expect((await pending).printers.map((p) => p.key)).toEqual(["system:Kitchen"]);
  });

  it("with every command hanging, the search ends with a failure instead of waiting for ever", async () => {
    vi.useFakeTimers();
    const never = () => new Promise(() => {});
    const pending = discoverPrinters(
      till({ discover_printers: never, discover_ble_printers: never, discover_system_printers: never }).run,
      {
        includeAllSerial: false,
        limitMs: 1_000,
      },
    );
    await vi.advanceTimersByTimeAsync(1_000);
    expect(await pending).toEqual({ printers: [], error: "no answer within 1 s" });
  });

  it("lists the till's demo printer with the network printers, once, even when it announces itself too", async () => {
    const announced = { id: "network:127.0.0.1:9100", name: "Virtual", connectionType: "network", isVirtual: false };
    const alone = await discoverPrinters(till({ discover_system_printers: async () => [queue] }).run, {
      includeAllSerial: false,
      demoPrinter: "127.0.0.1:9100",
    });
    expect(alone.printers.map((p) => [p.key, p.connection])).toEqual([
      ["network:127.0.0.1:9100", { type: "network", address: "127.0.0.1:9100" }],
      ["system:Kitchen", { type: "system", address: "Kitchen" }],
    ]);
    const twice = await discoverPrinters(till({ discover_printers: async () => [announced] }).run, {
      includeAllSerial: false,
      demoPrinter: "127.0.0.1:9100",
    });
    expect(twice.printers.map((p) => p.name)).toEqual(["Virtual"]);
  });

  it("passes over entries it cannot read and answers that are no list", async () => {
    const found = await discoverPrinters(
      till({
        discover_printers: async () => [
          { id: "usb:1:2" },
          { id: "fax:1", connectionType: "fax" },
          null,
          { id: "network:", connectionType: "network" },
        ],
        discover_ble_printers: async () => "garbage",
        discover_system_printers: async () => [{ name: "no id", connectionType: "system" }],
      }).run,
      { includeAllSerial: false },
    );
    expect(found.printers).toEqual([]);
    expect(found.error).toBe("the till's answer was not a list");
  });
});

describe("a discovered printer's address", () => {
  it.each([
    ["usb:04B8:0E15", "04B8:0E15"],
    ["serial:/dev/ttyUSB0", "/dev/ttyUSB0"],
    ["bt:COM5", "COM5"],
    ["network:[fe80::1%eth0]:9101", "[fe80::1%eth0]:9101"],
    ["system:Front desk: upstairs", "Front desk: upstairs"],
  ])("%s is %s", (id, address) => expect(addressOf(id)).toBe(address));
});
