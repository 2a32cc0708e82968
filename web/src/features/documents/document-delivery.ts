// The records the page makes by itself when a document leaves the building:
// after the till's receipt printer reported success, and when the browser
// says its print dialog closed. They never disturb the person: a failure is
// dropped. Each success refreshes the document's history and the summaries.
import type { QueryClient } from "@tanstack/react-query";
import type { DeliveryChannel, DeliveryVerification, DocumentRef } from "../../../../contract/server";
import type { ServerClient } from "../../platform/server/client";
import { BROWSER_PRINT_WAIT_MS } from "./delivery-rules";

export const historyKey = (ref: DocumentRef) => ["documents.listDeliveries", ref.documentType, ref.documentId] as const;
export const SUMMARIES_KEY = ["documents.deliverySummaries"] as const;

export interface DeliveryDeps {
  server: ServerClient;
  queries: QueryClient;
}

export function refreshDelivery(queries: QueryClient, ref: DocumentRef): void {
  void queries.invalidateQueries({ queryKey: historyKey(ref) });
  void queries.invalidateQueries({ queryKey: SUMMARIES_KEY });
}

async function recordQuietly(ref: DocumentRef, channel: DeliveryChannel, verification: DeliveryVerification, deps: DeliveryDeps) {
  try {
    await deps.server.documents.recordDelivery.mutate({ ...ref, channel, verification });
    refreshDelivery(deps.queries, ref);
  } catch {
    // The print itself happened; a record that could not be kept is not the person's problem.
  }
}

export function recordThermalPrint(ref: DocumentRef, deps: DeliveryDeps): Promise<void> {
  return recordQuietly(ref, "thermal_print", "confirmed", deps);
}

export interface PrintWindow {
  addEventListener(type: "afterprint", listener: () => void): void;
  removeEventListener(type: "afterprint", listener: () => void): void;
}

export interface CaptureClock {
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

let dropCapture: (() => void) | null = null;

/**
 * Arms the record of a browser print: call it, then open the browser's
 * print. One capture at a time; an earlier one is dropped. Nothing is
 * recorded when the dialog has not closed within two minutes.
 */
export function captureBrowserPrint(
  ref: DocumentRef,
  deps: DeliveryDeps,
  target: PrintWindow = window,
  clock: CaptureClock = {
    setTimeout: (fn, ms) => window.setTimeout(fn, ms),
    clearTimeout: (handle) => window.clearTimeout(handle as number),
  },
): void {
  dropCapture?.();
  const done = () => {
    target.removeEventListener("afterprint", onAfterPrint);
    clock.clearTimeout(timer);
    if (dropCapture === done) dropCapture = null;
  };
  const onAfterPrint = () => {
    done();
    void recordQuietly(ref, "browser_print", "attempted", deps);
  };
  target.addEventListener("afterprint", onAfterPrint);
  const timer = clock.setTimeout(done, BROWSER_PRINT_WAIT_MS);
  dropCapture = done;
}
