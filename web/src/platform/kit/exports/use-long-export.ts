// A long export run from a page: its progress while the rows are fetched, a
// cancel that stops it between requests (and when the page goes), and one
// outcome. A cancelled export shows nothing; a failed one shows the page's
// own failure text.
import { useCallback, useEffect, useRef, useState } from "react";
import { toast } from "../../notify/toast-store";
import { isExportCancelled, type Progress } from "./pagers";

export type ExportOutcome = "done" | "cancelled" | "failed";

export type ExportWork = (signal: AbortSignal, onProgress: (progress: Progress) => void) => Promise<unknown>;

export interface LongExport {
  /** The progress while an export runs; null when none does. */
  progress: Progress | null;
  running: boolean;
  /** Runs `work` unless an export is running already; `failureTitle` is the toast of a failure. */
  run(work: ExportWork, failureTitle: string): Promise<ExportOutcome>;
  cancel(): void;
}

export function useLongExport(): LongExport {
  const [progress, setProgress] = useState<Progress | null>(null);
  const controller = useRef<AbortController | null>(null);

  useEffect(() => () => controller.current?.abort(), []);

  const run = useCallback(async (work: ExportWork, failureTitle: string): Promise<ExportOutcome> => {
    if (controller.current) return "cancelled";
    const own = new AbortController();
    controller.current = own;
    setProgress({ loaded: 0, total: null });
    try {
      await work(own.signal, (next) => {
        if (!own.signal.aborted) setProgress(next);
      });
      return own.signal.aborted ? "cancelled" : "done";
    } catch (error) {
      if (own.signal.aborted || isExportCancelled(error)) return "cancelled";
      toast.error(failureTitle, error instanceof Error ? error.message : undefined);
      return "failed";
    } finally {
      controller.current = null;
      setProgress(null);
    }
  }, []);

  const cancel = useCallback(() => controller.current?.abort(), []);

  return { progress, running: progress !== null, run, cancel };
}
