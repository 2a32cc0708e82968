// Installs the reporter's global handlers once per page: uncaught errors,
// unhandled rejections, and a send whenever the browser is back online.
import type { ClientErrorReporter } from "./client-errors";

// Browsers raise these harmless notices as errors without an error object.
const HARMLESS = /^ResizeObserver loop (completed with undelivered notifications|limit exceeded)\.?$/;

function fieldsOf(reason: unknown, fallback = ""): { message: string; detail: string | null } {
  if (reason instanceof Error) return { message: reason.message || reason.name || fallback, detail: reason.stack ?? null };
  if (typeof reason === "string") return { message: reason || fallback, detail: null };
  return { message: fallback || String(reason), detail: null };
}

let installed = false;

export function installClientErrorReporter(target: Window, reporter: ClientErrorReporter): void {
  if (installed) return;
  installed = true;
  target.addEventListener("error", (event: ErrorEvent) => {
    if (event.error == null && HARMLESS.test(event.message ?? "")) return;
    const { message, detail } = fieldsOf(event.error, event.message ?? "");
    reporter.report("uncaught_error", message, detail);
  });
  target.addEventListener("unhandledrejection", (event: PromiseRejectionEvent) => {
    const { message, detail } = fieldsOf(event.reason);
    reporter.report("unhandled_rejection", message, detail);
  });
  target.addEventListener("online", () => void reporter.flush());
  void reporter.flush();
}
