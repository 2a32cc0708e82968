import { describe, expect, it } from "vitest";
import { load, OFFLINE_DB } from "./sql";
import { installFakeShell } from "../../test/fake-shell";

describe("the SQL bridge", () => {
  it("loads the registered database and names it in every later call", async () => {
    const shell = installFakeShell({
      answers: {
        "plugin:sql|load": (args) => args.db,
        "plugin:sql|execute": () => [1, 42],
        "plugin:sql|select": () => [{ n: 3 }],
      },
    });
    const db = await load();
    expect(db.handle).toBe(OFFLINE_DB);
    expect(await db.execute("DELETE FROM outbox")).toEqual({ rowsAffected: 1, lastInsertId: 42 });
    expect(await db.select("SELECT count(*) AS n FROM outbox WHERE business_id = $1", ["b1"])).toEqual([{ n: 3 }]);
    expect(shell.calls).toEqual([
      { cmd: "plugin:sql|load", args: { db: "sqlite:tivra-offline.db" } },
      { cmd: "plugin:sql|execute", args: { db: OFFLINE_DB, query: "DELETE FROM outbox", values: [] } },
      {
        cmd: "plugin:sql|select",
        args: { db: OFFLINE_DB, query: "SELECT count(*) AS n FROM outbox WHERE business_id = $1", values: ["b1"] },
      },
    ]);
  });

  it("passes the plug-in's error text through unchanged", async () => {
    installFakeShell({
      answers: {
        "plugin:sql|load": (args) => args.db,
        "plugin:sql|execute": () => {
          throw "UNIQUE constraint failed: outbox.client_request_id";
        },
      },
    });
    const db = await load();
    await expect(db.execute("INSERT INTO outbox VALUES ($1)", ["dup"])).rejects.toBe("UNIQUE constraint failed: outbox.client_request_id");
  });

  it("rejects a failed load with the migrator's words", async () => {
    installFakeShell({
      answers: {
        "plugin:sql|load": () => {
          throw "migration 27 was applied before but is missing from the migration list";
        },
      },
    });
    await expect(load()).rejects.toBe("migration 27 was applied before but is missing from the migration list");
  });
});
