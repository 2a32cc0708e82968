// The printers' alerts as toasts: each alert type the till knows has its
// kind, title and time on screen; a print job that failed shows its reason.
// Advisory only: nothing is retried here.
import { useTranslation } from "react-i18next";
import { addToast, type ToastType } from "../../platform/notify/toast-store";
import { useShellEvent } from "../../platform/shell/events";

interface AlertLook {
  type: ToastType;
  duration: number;
}

const LONG = 30_000;
export const PRINTER_ALERTS: Record<string, AlertLook> = {
  paper_out: { type: "error", duration: LONG },
  paper_near_end: { type: "warning", duration: 8000 },
  cover_open: { type: "error", duration: LONG },
  unreachable: { type: "error", duration: LONG },
  reconnected: { type: "success", duration: 3000 },
  cutter_error: { type: "error", duration: LONG },
  unrecoverable_error: { type: "error", duration: LONG },
  ble_connected: { type: "success", duration: 3000 },
  ble_reconnected: { type: "success", duration: 3000 },
  ble_disconnected: { type: "warning", duration: 8000 },
  ble_disconnect_permanent: { type: "error", duration: LONG },
};

function field(payload: unknown, name: string): unknown {
  return payload && typeof payload === "object" ? (payload as Record<string, unknown>)[name] : undefined;
}

export function usePrinterAlerts(): void {
  const { t } = useTranslation("pos");
  useShellEvent("printer-alert", (payload) => {
    const type = field(payload, "alertType");
    const look = typeof type === "string" && Object.hasOwn(PRINTER_ALERTS, type) ? PRINTER_ALERTS[type]! : null;
    if (!look) return;
    const message = field(payload, "message");
    addToast({
      type: look.type,
      title: t(`tillLayout.printer.${type as string}`),
      description: typeof message === "string" && message !== "" ? message : undefined,
      duration: look.duration,
    });
  });
  useShellEvent("print-job-update", (payload) => {
    const state = field(payload, "state");
    if (field(state, "status") !== "failed") return;
    const reason = field(state, "reason");
    addToast({
      type: "error",
      title: t("tillLayout.printFailed"),
      description: typeof reason === "string" ? reason : undefined,
      duration: LONG,
    });
  });
}
