import "fake-indexeddb/auto";
import { QueryClient } from "@tanstack/react-query";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useSessionStore } from "../../platform/session/session-store";
import { useTillSession } from "../../platform/session/till-session";
import { clearTerminalIdentity, saveTerminalIdentity } from "../../platform/terminal/identity";
import type { PageContext } from "../page-context";
import { startPageLoops } from "./page-loops";

const loops = vi.hoisted(() => ({
  warmup: vi.fn(),
  runner: vi.fn(),
  report: vi.fn(),
  kick: vi.fn(),
  station: vi.fn(),
  stopped: [] as string[],
  // A till while a test runs; the page's own storage is left to the web's.
  desktop: false,
}));

// The loops follow the stores once a change has settled.
const settled = () => new Promise<void>((resolve) => queueMicrotask(resolve));

const stopping = (name: string) => () => loops.stopped.push(name);

vi.mock("../../platform/shell/platform", async (actual) => ({ ...(await actual<object>()), isDesktop: () => loops.desktop }));
vi.mock("../../platform/printing/print-station", () => ({
  printStationLoop: (...args: unknown[]) => (loops.station(...args), stopping("station")),
}));
vi.mock("../../domain/offline/warmup", () => ({
  followTillIdentity: () => Promise.resolve(),
  startWarmup: (input: { till: () => unknown }) => (loops.warmup(input.till()), stopping("warmup")),
}));
vi.mock("../../domain/offline/outbox/runner", () => ({
  startOutboxRunner: (input: { registers: () => unknown }) => (loops.runner(input.registers()), stopping("runner")),
  startOutboxReport: (...args: unknown[]) => (loops.report(...args), stopping("report")),
  kickOutboxRunners: () => {
    loops.kick();
  },
}));

const user = { id: "usr_1", email: "a@b.co", name: "A", role: "", roleName: "", permissions: [], vertical: null };
const terminal = {
  terminalId: "term_1",
  terminalSecret: "s3cret",
  businessId: "biz_1",
  businessName: "Demo",
  registerId: null,
  pairedServerUrl: null,
};

function context(): PageContext {
  return {
    queryClient: new QueryClient(),
    server: {} as PageContext["server"],
    session: useSessionStore,
    terminal: { current: () => null, ensure: vi.fn(), load: vi.fn(), use: vi.fn() } as unknown as PageContext["terminal"],
    errors: { report: vi.fn() } as unknown as PageContext["errors"],
  };
}

let stop: (() => void) | null = null;

beforeEach(async () => {
  vi.clearAllMocks();
  loops.stopped.length = 0;
  await saveTerminalIdentity(terminal);
  loops.desktop = true;
});

afterEach(async () => {
  stop?.();
  stop = null;
  loops.desktop = false;
  useSessionStore.getState().clearAuth();
  useTillSession.getState().reset();
  await clearTerminalIdentity();
});

describe("the page's background loops", () => {
  it("start when a person signs in and stop when they sign out, without a screen being drawn", async () => {
    stop = startPageLoops(context());
    expect(loops.warmup).not.toHaveBeenCalled();
    expect(loops.runner).not.toHaveBeenCalled();
    expect(loops.station).not.toHaveBeenCalled();

    useTillSession.getState().setRegister("reg_1");
    useSessionStore.getState().setAuth("tok.en.x", user, "refresh", "terminal");
    await settled();
    expect(loops.warmup).toHaveBeenCalledTimes(1);
    expect(loops.warmup).toHaveBeenCalledWith(expect.objectContaining({ businessId: "biz_1", registerId: "reg_1", ownRegister: false }));
    expect(loops.runner).toHaveBeenCalledTimes(1);
    expect(loops.report).toHaveBeenCalledTimes(1);
    expect(loops.station).toHaveBeenCalledTimes(1);

    useSessionStore.getState().clearAuth();
    await settled();
    expect(loops.stopped.sort()).toEqual(["report", "runner", "station", "warmup"]);
  });

  it("start again for a new register, leave a renewed session's loops running and kick the outbox for it", async () => {
    useTillSession.getState().setRegister("reg_1");
    useSessionStore.getState().setAuth("tok.en.x", user, "refresh", "terminal");
    stop = startPageLoops(context());
    expect(loops.runner).toHaveBeenCalledTimes(1);

    useSessionStore.getState().setAuth("tok.en.y", user, "refresh", "terminal");
    await settled();
    expect(loops.kick).toHaveBeenCalledTimes(1);
    expect(loops.runner).toHaveBeenCalledTimes(1);
    expect(loops.warmup).toHaveBeenCalledTimes(1);
    expect(loops.stopped).toEqual([]);

    useTillSession.getState().setRegister("reg_2");
    await settled();
    expect(loops.stopped.sort()).toEqual(["report", "runner", "warmup"]);
    expect(loops.warmup).toHaveBeenLastCalledWith(expect.objectContaining({ registerId: "reg_2" }));
    expect(loops.runner).toHaveBeenCalledTimes(2);
  });

  it("stop all at once when the page's loops are stopped", async () => {
    useSessionStore.getState().setAuth("tok.en.x", user, "refresh", "terminal");
    startPageLoops(context())();
    expect(loops.stopped.sort()).toEqual(["report", "runner", "station", "warmup"]);
    useSessionStore.getState().setAuth("tok.en.y", user, "refresh", "terminal");
    useTillSession.getState().setRegister("reg_2");
    await settled();
    expect(loops.runner).toHaveBeenCalledTimes(1);
    expect(loops.kick).not.toHaveBeenCalled();
  });
});
