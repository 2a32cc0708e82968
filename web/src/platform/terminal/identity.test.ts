// Where the identity is kept, how its load retries, and what a clear also forgets.
import "fake-indexeddb/auto";
import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, type FakeShell } from "../../test/fake-shell";
import { sqliteAvailable, sqliteFixture, type SqliteFixture } from "../../domain/offline/testing/sqlite-cli";
import type { TerminalIdentity } from "./identity";
import { connectOfflinePorts } from "../../test/offline-ports";

type IdentityModule = typeof import("./identity");

const identity: TerminalIdentity = {
  terminalId: "term-1",
  terminalSecret: "secret-do-not-show",
  businessId: "biz-1",
  businessName: "Demo Market",
  registerId: "reg_front",
  pairedServerUrl: "https://api.example.test",
};

let db: SqliteFixture | null = null;
let shell: FakeShell | null = null;

async function freshIdentity(): Promise<IdentityModule> {
  vi.resetModules();
  await connectOfflinePorts();
  return import("./identity");
}

function tillWithDatabase(): FakeShell {
  db = sqliteFixture();
  shell = installFakeShell({
    answers: { ...db.answers, offline_unlock_clear: () => null, recovery_verifier_clear: () => null },
  });
  return shell;
}

beforeEach(() => {
  globalThis.indexedDB = new IDBFactory();
  vi.spyOn(console, "warn").mockImplementation(() => {});
});

afterEach(() => {
  db?.dispose();
  db = null;
  shell = null;
  vi.useRealTimers();
});

// Every statement runs as a sqlite3 process, so a test takes far longer
// than the default allows when the whole suite runs at once.
describe.skipIf(!sqliteAvailable())("the identity inside the till", { timeout: 60_000 }, () => {
  it("saves to the database and the mirror, and reads the database first", async () => {
    tillWithDatabase();
    const module = await freshIdentity();
    await module.saveTerminalIdentity(identity);
    expect(db!.select("SELECT terminal_id, register_id, paired_server_url, paired_at > 0 AS stamped FROM terminal_identity")).toEqual([
      { terminal_id: "term-1", register_id: "reg_front", paired_server_url: "https://api.example.test", stamped: 1 },
    ]);
    await module.saveTerminalIdentity({ ...identity, registerId: null });
    expect(db!.select("SELECT count(*) AS n, max(register_id) AS r FROM terminal_identity")).toEqual([{ n: 1, r: null }]);

    const again = await freshIdentity();
    expect(await again.loadTerminalIdentity()).toEqual({ ...identity, registerId: null });
    expect(again.terminalIdentityState()).toMatchObject({ hydrated: true, unreadable: false });
    expect(again.currentTerminal()?.terminalId).toBe("term-1");
  });

  it("answers the mirror when the database row is gone, and writes it back", async () => {
    tillWithDatabase();
    await (await freshIdentity()).saveTerminalIdentity(identity);
    db!.script("DELETE FROM terminal_identity;");
    const module = await freshIdentity();
    expect(await module.terminalIdentityStore.load()).toEqual(identity);
    expect(db!.select("SELECT terminal_secret FROM terminal_identity")).toEqual([{ terminal_secret: "secret-do-not-show" }]);
  });

  it("forgets the identity and the offline PIN verifiers on clear", async () => {
    const till = tillWithDatabase();
    const module = await freshIdentity();
    await module.saveTerminalIdentity(identity);
    await module.clearTerminalIdentity();
    expect(db!.select("SELECT count(*) AS n FROM terminal_identity")).toEqual([{ n: 0 }]);
    expect(await module.terminalIdentityStore.load()).toBeNull();
    expect(till.calls.filter((call) => !call.cmd.startsWith("plugin:sql"))).toEqual([
      { cmd: "offline_unlock_clear", args: { exceptUserId: null } },
      { cmd: "recovery_verifier_clear", args: { userId: null } },
    ]);
    expect(module.terminalIdentityState()).toMatchObject({ terminal: null, hydrated: true });
  });
});

describe("loading the identity", () => {
  it("tries three times, 120 ms then 240 ms apart, and shares one load", async () => {
    vi.useFakeTimers();
    let selects = 0;
    installFakeShell({
      answers: {
        "plugin:sql|load": (args) => args.db,
        "plugin:sql|select": () => {
          selects++;
          if (selects < 3) throw "database is locked";
          return [
            { terminal_id: "t", terminal_secret: "s", business_id: "b", business_name: "B", register_id: null, paired_server_url: null },
          ];
        },
      },
    });
    const module = await freshIdentity();
    const first = module.loadTerminalIdentity();
    const second = module.loadTerminalIdentity();
    await vi.advanceTimersByTimeAsync(119);
    expect(selects).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(selects).toBe(2);
    await vi.advanceTimersByTimeAsync(239);
    expect(selects).toBe(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(await first).toMatchObject({ terminalId: "t", pairedServerUrl: null });
    expect(await second).toBe(await first);
    expect(selects).toBe(3);
  });

  it("marks the identity unreadable when every try fails, hiding the mirror behind a dead database", async () => {
    installFakeShell({
      answers: {
        "plugin:sql|load": () => {
          throw "unable to open database file";
        },
      },
    });
    const module = await freshIdentity();
    await (await import("./identity-mirror")).putMirror(identity);
    const heard = vi.fn();
    module.onTerminalIdentityChange(heard);
    expect(await module.loadTerminalIdentity()).toBeNull();
    expect(module.terminalIdentityState()).toEqual({
      terminal: null,
      hydrated: false,
      unreadable: true,
      error: "unable to open database file",
    });
    expect(heard).toHaveBeenCalledWith(expect.objectContaining({ unreadable: true }));
    expect(console.warn).toHaveBeenCalledWith("[terminal] could not read the stored identity");
    expect(await module.ensureTerminal()).toBeNull();
  }, 10_000);

  it("keeps the identity in the mirror alone in a plain browser", async () => {
    const module = await freshIdentity();
    await module.saveTerminalIdentity(identity);
    const again = await freshIdentity();
    expect(await again.ensureTerminal()).toEqual(identity);
    await again.clearTerminalIdentity();
    expect(await (await freshIdentity()).terminalIdentityStore.load()).toBeNull();
  });

  it("fails a browser save when the mirror cannot be written", async () => {
    globalThis.indexedDB = undefined as unknown as IDBFactory;
    const module = await freshIdentity();
    await expect(module.saveTerminalIdentity(identity)).rejects.toThrow("IndexedDB unavailable");
    expect(module.terminalIdentityState().hydrated).toBe(false);
  });
});
