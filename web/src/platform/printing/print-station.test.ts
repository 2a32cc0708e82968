import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ServerClient } from "../server/client";
import { installFakeShell } from "../../test/fake-shell";
import { printStationLoop, type PrintStationEnvironment } from "./print-station";

const JOB = { id: "job-1", copies: 2, attempts: 1 };
// Every call to the server goes through the stand-ins below.
const noServer = {} as ServerClient;

function environment(change: Partial<PrintStationEnvironment> = {}) {
  return {
    claimNext: vi.fn(async () => JOB),
    render: vi.fn(async () => ({ html: "<p>Report</p>" })),
    print: vi.fn(async () => null),
    reportPrinted: vi.fn(async () => ({ success: true })),
    reportFailed: vi.fn(async () => ({ success: true })),
    terminalId: () => "term-1",
    isPrintStation: () => true,
    disconnected: () => false,
    ...change,
  };
}

describe("the print station", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    installFakeShell();
  });
  afterEach(() => vi.useRealTimers());

  it("claims, renders, prints and reports a job at once and again every three seconds", async () => {
    const env = environment();
    const stop = printStationLoop(noServer, () => "term-1", env);
    await vi.advanceTimersByTimeAsync(0);
    expect(env.claimNext).toHaveBeenCalledWith("term-1");
    expect(env.render).toHaveBeenCalledWith("job-1");
    expect(env.print).toHaveBeenCalledWith("<p>Report</p>", 2);
    expect(env.reportPrinted).toHaveBeenCalledWith("job-1", 1);
    await vi.advanceTimersByTimeAsync(3000);
    expect(env.claimNext).toHaveBeenCalledTimes(2);
    stop();
    await vi.advanceTimersByTimeAsync(30_000);
    expect(env.claimNext).toHaveBeenCalledTimes(2);
  });

  it.each<[string, Partial<PrintStationEnvironment>]>([
    ["rendering", { render: vi.fn(async () => Promise.reject(new Error("job expired"))) }],
    ["printing", { print: vi.fn(async () => Promise.reject(new Error("job expired"))) }],
    ["reporting", { reportPrinted: vi.fn(async () => Promise.reject(new Error("job expired"))) }],
  ])("reports a job that failed at %s with the failure's words", async (_case, change) => {
    const env = environment({ ...change, reportFailed: vi.fn(async () => Promise.reject(new Error("also down"))) });
    const stop = printStationLoop(noServer, () => null, env);
    await vi.advanceTimersByTimeAsync(0);
    expect(env.reportFailed).toHaveBeenCalledWith("job-1", 1, "job expired");
    stop();
  });

  it("prints through the till's HTML print command", async () => {
    const shell = installFakeShell({ answers: { print_document_html: () => null } });
    const env = environment();
    delete (env as Partial<typeof env>).print;
    const stop = printStationLoop(noServer, () => null, env);
    await vi.advanceTimersByTimeAsync(0);
    expect(shell.calls).toEqual([
      { cmd: "print_document_html", args: { args: { html: "<p>Report</p>", copies: 2, printerName: null, showDialog: false } } },
    ]);
    stop();
  });

  it.each<[string, Partial<PrintStationEnvironment>]>([
    ["the server is out of reach", { disconnected: () => true }],
    ["this till is not a print station", { isPrintStation: () => false }],
  ])("claims nothing while %s", async (_case, change) => {
    const env = environment(change);
    const stop = printStationLoop(noServer, () => null, env);
    await vi.advanceTimersByTimeAsync(9000);
    expect(env.claimNext).not.toHaveBeenCalled();
    stop();
  });

  it("starts no second cycle while one still runs, and claims as the station without a terminal", async () => {
    let finish: () => void = () => {};
    const env = environment({ claimNext: vi.fn(() => new Promise<null>((resolve) => (finish = () => resolve(null)))) });
    const stop = printStationLoop(noServer, () => null, { ...env, terminalId: () => null });
    await vi.advanceTimersByTimeAsync(7000);
    expect(env.claimNext).toHaveBeenCalledOnce();
    expect(env.claimNext).toHaveBeenCalledWith("station");
    finish();
    await vi.advanceTimersByTimeAsync(3000);
    expect(env.claimNext).toHaveBeenCalledTimes(2);
    stop();
  });

  it("never starts outside the till", async () => {
    delete window.__TIVRA__;
    const env = environment();
    printStationLoop(noServer, () => null, env)();
    await vi.advanceTimersByTimeAsync(3000);
    expect(env.claimNext).not.toHaveBeenCalled();
  });
});
