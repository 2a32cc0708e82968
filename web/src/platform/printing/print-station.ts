// The print station: a till marked as such prints the documents that the
// back office sends to it. It claims one job at a time from the server,
// prints the job's HTML through the till and reports how it went. Failures
// are the server's to see; the person at the till is never interrupted.
import { readPrinterSettings } from "./printer-store";
import type { ServerClient } from "../server/client";
import { getConnectivity } from "../server/connectivity";
import { callCommand } from "../shell/commands";
import { isDesktop } from "../shell/platform";

export const PRINT_STATION_EVERY_MS = 3000;

export interface PrintStationEnvironment {
  claimNext(claimedBy: string): Promise<{ id: string; copies: number; attempts: number } | null>;
  render(jobId: string): Promise<{ html: string }>;
  print(html: string, copies: number): Promise<unknown>;
  reportPrinted(jobId: string, attempts: number): Promise<unknown>;
  reportFailed(jobId: string, attempts: number, error: string): Promise<unknown>;
  /** The paired terminal's id, or null. */
  terminalId(): string | null;
  isPrintStation(): boolean;
  disconnected(): boolean;
}

export function tillIsPrintStation(): boolean {
  return readPrinterSettings().isPrintStation;
}

function defaultEnvironment(server: ServerClient, terminalId: () => string | null): PrintStationEnvironment {
  return {
    claimNext: (claimedBy) => server.pos.printJobs.claimNext.mutate({ claimedBy }),
    render: (jobId) => server.pos.printJobs.renderClaimed.query({ jobId }),
    print: (html, copies) => callCommand("print_document_html", { args: { html, copies, printerName: null, showDialog: false } }),
    reportPrinted: (jobId, attempts) => server.pos.printJobs.reportPrinted.mutate({ jobId, attempts }),
    reportFailed: (jobId, attempts, error) => server.pos.printJobs.reportFailed.mutate({ jobId, attempts, error }),
    terminalId,
    isPrintStation: tillIsPrintStation,
    disconnected: () => getConnectivity().status === "disconnected",
  };
}

/** Starts the loop; the answer stops it. Outside the desktop shell it never starts. */
export function printStationLoop(
  server: ServerClient,
  terminalId: () => string | null,
  overrides: Partial<PrintStationEnvironment> = {},
): () => void {
  if (!isDesktop()) return () => {};
  const env = { ...defaultEnvironment(server, terminalId), ...overrides };
  let stopped = false;
  let running = false;

  async function printOne(): Promise<void> {
    const job = await env.claimNext(env.terminalId() ?? "station");
    if (!job || stopped) return;
    try {
      const { html } = await env.render(job.id);
      // A job claimed before the stop stays claimed; the server hands it out again.
      if (stopped) return;
      await env.print(html, job.copies);
      await env.reportPrinted(job.id, job.attempts);
    } catch (error) {
      const message = error instanceof Error ? error.message : String(error);
      await env.reportFailed(job.id, job.attempts, message).catch(() => undefined);
    }
  }

  async function cycle(): Promise<void> {
    if (stopped || running || env.disconnected() || !env.isPrintStation()) return;
    running = true;
    try {
      await printOne();
    } catch {
      // A failed claim simply ends this cycle.
    } finally {
      running = false;
    }
  }

  void cycle();
  const timer = setInterval(() => void cycle(), PRINT_STATION_EVERY_MS);
  return () => {
    stopped = true;
    clearInterval(timer);
  };
}
