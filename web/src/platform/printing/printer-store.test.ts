import { describe, expect, it } from "vitest";
import { printerConfigFor, readPrinterSettings, receiptPrinterConfig } from "./printer-store";
import { receiptLanguage } from "./receipt-language";

const storageWith = (text: string | null) => ({ getItem: (key: string) => (key === "pos_printer" ? text : null) }) as Storage;
const stored = (state: unknown) => storageWith(JSON.stringify({ state, version: 0 }));

describe("the printer store", () => {
  it("reads each role's printer with its connection, paper, copies and language, and the drawer switch", () => {
    const settings = readPrinterSettings(
      stored({
        assignments: {
          receipt: { id: "p1", name: "Front", connection: { type: "network", address: "127.0.0.1:9100" }, copies: 2 },
          kitchen: {
            id: "p2",
            name: "Hot line",
            connection: { type: "serial", address: "/dev/ttyS0", baudRate: 9600 },
            paperWidth: "58mm",
            language: "ar",
          },
          label: { id: "p3", connection: { type: "usb" } },
          nonsense: { connection: { type: "usb", address: "x" } },
        },
        openCashDrawerOnReceipt: true,
      }),
    );
    expect(Object.keys(settings.assignments)).toEqual(["receipt", "kitchen"]);
    expect(settings.assignments.kitchen).toMatchObject({ paperWidth: "58mm", language: "ar", copies: null });
    expect(settings.openCashDrawerOnReceipt).toBe(true);
    expect(printerConfigFor(settings.assignments.kitchen!)).toEqual({
      connectionType: "serial",
      address: "/dev/ttyS0",
      paperWidth: "58mm",
      baudRate: 9600,
      copies: 1,
    });
    expect(receiptPrinterConfig(settings.assignments, true)).toEqual({
      connectionType: "network",
      address: "127.0.0.1:9100",
      paperWidth: "80mm",
      baudRate: 115200,
      copies: 2,
    });
    expect(receiptPrinterConfig(settings.assignments, false)?.copies).toBe(1);
  });

  it.each([
    ["nothing stored", storageWith(null)],
    ["unreadable text", storageWith("{not json")],
    ["a record without state", storageWith(JSON.stringify({ assignments: {} }))],
    ["assignments of the wrong type", stored({ assignments: "receipt", openCashDrawerOnReceipt: "yes" })],
  ])("counts %s as no printer", (_, storage) => {
    expect(readPrinterSettings(storage, null)).toEqual({ assignments: {}, openCashDrawerOnReceipt: false, isPrintStation: false });
  });

  it("prints receipts and reports on the demo printer only while the device has no printer settings", () => {
    const demo = readPrinterSettings(storageWith(null), "127.0.0.1:9100");
    expect(demo.assignments.receipt?.connection).toEqual({ type: "network", address: "127.0.0.1:9100" });
    expect(demo.assignments.report).toEqual(demo.assignments.receipt);
    expect(demo.assignments.kitchen).toBeUndefined();
    expect(demo.openCashDrawerOnReceipt).toBe(true);
    // Settings a person wrote win, even when they hold no printer at all.
    expect(readPrinterSettings(stored({ assignments: {} }), "127.0.0.1:9100").assignments).toEqual({});
    expect(readPrinterSettings(stored({ assignments: {} }), "127.0.0.1:9100").openCashDrawerOnReceipt).toBe(false);
  });
});

describe("a receipt's language", () => {
  it.each([
    ["fr-LB", "fr"],
    ["AR", "ar"],
    ["en", "en"],
    ["de", null],
    ["", null],
    [null, null],
    [undefined, null],
  ])("%j prints as %j", (language, expected) => {
    expect(receiptLanguage(language)).toBe(expected);
  });
});
