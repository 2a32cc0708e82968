// The receipt printer on the top bar (desktop shell only, and only when this
// till has a receipt printer): its state from the till, paper, cover and
// drawer, and one action: reconnect while it cannot be reached, else a test
// print. The state comes at mount and then with every change the till tells.
// The till watches no printer until it is asked to: when nothing is watched
// yet, the bar asks it to watch the receipt printer, or no state would ever
// come.
import { Printer } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { localeFormat } from "../../../platform/format/locale-format";
import { toast } from "../../../platform/notify/toast-store";
import { callCommand } from "../../../platform/shell/commands";
import { errorText } from "../../../platform/shell/error-text";
import { useShellEvent } from "../../../platform/shell/events";
import { isDesktop } from "../../../platform/shell/platform";
import { Popover } from "../../../platform/lib/popover";
import { useReceiptTemplate } from "../../../platform/printing/receipt-sources";
import { printerConfigFor, usePrinterStore, type AssignedPrinter, type PrinterConfig } from "../../../platform/printing/printer-store";
import { paperKey, readPrinterStatus, type PrinterStatusRecord } from "./printer-rules";

export function PrinterStatus() {
  const printer = usePrinterStore((state) => state.assignments.receipt);
  return isDesktop() && printer ? <ReceiptPrinterStatus printer={printer} /> : null;
}

function useReceiptPrinterStatus(config: PrinterConfig): PrinterStatusRecord | null {
  const [status, setStatus] = useState<PrinterStatusRecord | null>(null);
  // The watch starts with the configuration known at mount; a later paper width changes nothing it checks.
  const firstConfig = useRef(config);
  useEffect(() => {
    let live = true;
    // A failing first read leaves nothing shown until the till tells a status.
    callCommand("get_printer_status").then(
      (answer) => {
        if (!live) return;
        if (answer === null) void callCommand("start_status_monitor", { config: firstConfig.current }).catch(() => undefined);
        setStatus((known) => known ?? readPrinterStatus(answer));
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);
  useShellEvent("printer-status-changed", (payload) => {
    const next = readPrinterStatus(payload);
    if (next) setStatus(next);
  });
  return status;
}

const TEST_PRINT_ANSWERS: Record<string, "answered" | "noAnswer" | "cannotAnswer"> = {
  answered: "answered",
  noAnswer: "noAnswer",
  cannotAnswer: "cannotAnswer",
};

function ReceiptPrinterStatus({ printer }: { printer: AssignedPrinter }) {
  const { t } = useTranslation("pos");
  // The status check and the test page use one copy and the receipt template's paper.
  const paperWidth = useReceiptTemplate().data?.paperWidth ?? null;
  const config = printerConfigFor(printer, { paperWidth });
  const status = useReceiptPrinterStatus(config);
  const [busy, setBusy] = useState(false);
  if (!status) return null;
  const summary = t(`frame.printer.status.${status.summaryKey}`, { defaultValue: status.summaryKey });
  const tone = status.severity === "error" ? "danger" : status.severity === "warning" ? "warning" : "ok";
  const reconnect = async () => {
    try {
      await callCommand("start_status_monitor", { config });
    } catch (error) {
      toast.error(t("frame.printer.lost"), errorText(error));
    }
  };
  const testPrint = async () => {
    try {
      const answer = TEST_PRINT_ANSWERS[String(await callCommand("test_print", { printer: config }))] ?? "cannotAnswer";
      if (answer === "answered") toast.success(t("frame.printer.test.answered"));
      else if (answer === "noAnswer") toast.warning(t("frame.printer.test.noAnswer"), t("frame.printer.test.noAnswerHint"));
      else toast.success(t("frame.printer.test.queued"));
    } catch (error) {
      toast.error(t("frame.printer.test.failed"), errorText(error));
    }
  };
  const run = (action: () => Promise<void>) => {
    setBusy(true);
    void action().finally(() => setBusy(false));
  };
  return (
    <Popover
      label={t("frame.printer.title")}
      trigger={({ open, toggle, panelId }) => (
        <button
          type="button"
          className={`top-bar-indicator is-${tone}`}
          title={`${t("frame.printer.title")}: ${summary}`}
          aria-label={`${t("frame.printer.title")}: ${summary}`}
          aria-expanded={open}
          aria-controls={panelId}
          onClick={toggle}
        >
          <Printer size={16} aria-hidden="true" className={tone === "ok" ? undefined : "is-pulsing"} />
          {status.severity === "error" ? <span className="top-bar-indicator-text">{summary}</span> : null}
        </button>
      )}
    >
      {(close) => (
        <div className="top-bar-panel">
          <p className={`top-bar-panel-title is-${tone}`}>{`${t("frame.printer.title")}: ${summary}`}</p>
          <p>{`${t("frame.printer.paper")}: ${t(`frame.printer.${paperKey(status)}`)}`}</p>
          <p>{`${t("frame.printer.cover")}: ${t(status.coverOpen ? "frame.printer.coverOpen" : "frame.printer.closed")}`}</p>
          <p>{`${t("frame.printer.drawer")}: ${t(status.drawerOpen ? "frame.printer.open" : "frame.printer.closed")}`}</p>
          {status.lastUpdated ? (
            <p className="is-muted">{t("frame.printer.lastChecked", { time: localeFormat().formatTime(status.lastUpdated) })}</p>
          ) : null}
          <div className="top-bar-panel-actions">
            <button
              type="button"
              className="is-primary"
              disabled={busy}
              onClick={() => (close(), run(status.reachable ? testPrint : reconnect))}
            >
              {t(status.reachable ? "frame.printer.testPrint" : "frame.printer.reconnect")}
            </button>
          </div>
        </div>
      )}
    </Popover>
  );
}
