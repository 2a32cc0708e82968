// The test print's outcome told to the person, in the words the till's other
// test print uses.
import type { TFunction } from "i18next";
import { toast } from "../../../platform/notify/toast-store";
import type { PrinterRole } from "../../../platform/printing/printer-store";
import type { TestPrintOutcome } from "./printer-roles";

export function tellTestPrint(outcome: TestPrintOutcome, role: PrinterRole, t: TFunction): void {
  switch (outcome.kind) {
    case "answered":
      return void toast.success(t("devicePage.test.answered"));
    case "noAnswer":
      return void toast.warning(t("devicePage.test.noAnswer"), t("devicePage.test.noAnswerHint"));
    case "cannotAnswer":
      return void toast.success(t("devicePage.test.queued"));
    case "failed":
      return void toast.error(t("devicePage.test.failed"), outcome.error);
    case "noPrinter":
      return void toast.warning(t(role === "receipt" ? "devicePage.test.noReceiptPrinter" : "devicePage.test.noPrinter"));
    case "outsideTill":
      return void toast.warning(t("devicePage.desktopOnly"));
  }
}
