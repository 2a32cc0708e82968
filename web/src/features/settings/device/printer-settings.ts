// The device page's one way to change the till's printer settings: the
// change is applied to what the printer store holds now and kept whole, or
// the person hears that it could not be kept.
import { toast } from "../../../platform/notify/toast-store";
import { heldPrinterSettings, writePrinterSettings, type PrinterSettings } from "../../../platform/printing/printer-store";

/** Who may change the printers; looking and test pages need nothing. */
export const WRITE_PERMISSION = "admin.settings.update_store";

export function saveSettings(change: (settings: PrinterSettings) => PrinterSettings, failed: string): boolean {
  const stored = writePrinterSettings(change(heldPrinterSettings()));
  if (!stored) toast.error(failed);
  return stored;
}
