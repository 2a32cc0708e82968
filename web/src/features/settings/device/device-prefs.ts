// What the device page keeps on this machine beside the printer settings:
// whether discovery lists every serial port, not only USB and Bluetooth ones.
import { readStoredText, safeLocalStorage, writeStoredText } from "../../../domain/lib/storage";

export const INCLUDE_ALL_SERIAL_KEY = "pos:printers:includeAllSerial";

export function readIncludeAllSerial(storage: Storage | undefined = safeLocalStorage()): boolean {
  return readStoredText(storage, INCLUDE_ALL_SERIAL_KEY) === "1";
}

export function writeIncludeAllSerial(value: boolean, storage: Storage | undefined = safeLocalStorage()): void {
  writeStoredText(storage, INCLUDE_ALL_SERIAL_KEY, value ? "1" : "0");
}
