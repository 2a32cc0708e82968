// A real SQLite behind the fake shell, for the tests of the durable store:
// the till's own migrations applied to a fresh file, and each bridge call run
// through the sqlite3 command-line program with its values bound by name.
// When the program is missing the tests that need it are skipped.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { afterEach, beforeEach, vi } from "vitest";
import { installFakeShell } from "../../../test/fake-shell";
import type { SqlValue } from "../sql";
import { connectOfflinePorts } from "../../../test/offline-ports";

const MIGRATIONS_SOURCE = resolve(__dirname, "../../../../../till/src/offline_db/migrations.cpp");

export function sqliteAvailable(): boolean {
  let found = false;
  try {
    found = spawnSync("sqlite3", ["-version"], { encoding: "utf8" }).status === 0;
  } catch {
    found = false;
  }
  // The project's test command installs it; only a developer's machine may lack it.
  if (!found && process.env.TIVRA_REQUIRE_TEST_TOOLS === "1") {
    throw new Error("sqlite3 is missing: scripts/setup.sh installs it");
  }
  return found;
}

/** The migration texts as the till ships them, in order. */
export function migrationTexts(): string[] {
  const source = readFileSync(MIGRATIONS_SOURCE, "utf8");
  return [...source.matchAll(/R"sql\(([\s\S]*?)\)sql"/g)].map((match) => match[1]!);
}

function literal(value: SqlValue): string {
  if (value === null) return "NULL";
  if (typeof value === "number") {
    if (!Number.isFinite(value)) throw new Error(`cannot bind ${value}`);
    return Number.isInteger(value) ? String(value) : value.toExponential(17);
  }
  return `CAST(X'${Buffer.from(value, "utf8").toString("hex")}' AS TEXT)`;
}

export interface SqliteFixture {
  file: string;
  /** Statements run through the bridge, in order, with their values. */
  log: { query: string; values: SqlValue[] }[];
  select(query: string, values?: SqlValue[]): Record<string, unknown>[];
  execute(query: string, values?: SqlValue[]): [number, number];
  /** Runs a script directly, outside the log (set-up and checks). */
  script(text: string): void;
  answers: Record<string, (args: Record<string, unknown>) => unknown>;
  dispose(): void;
}

export function sqliteFixture(): SqliteFixture {
  const dir = mkdtempSync(join(tmpdir(), "tivra-offline-"));
  const file = join(dir, "tivra-offline.db");
  const run = (script: string): string => {
    const result = spawnSync("sqlite3", ["-bail", file], { input: script, encoding: "utf8" });
    if (result.status !== 0) throw (result.stderr || `sqlite3 ended with ${result.status}`).trim();
    return result.stdout;
  };
  const bound = (values: SqlValue[]) => {
    if (values.length === 0) return "";
    const rows = values.map((value, i) => `('$${i + 1}', ${literal(value)})`).join(", ");
    return `.parameter init\nINSERT INTO temp.sqlite_parameters (key, value) VALUES ${rows};\n`;
  };
  // The program runs each call as a process of its own, so a transaction the
  // page holds across calls is replayed: every call inside it runs after the
  // statements that came before, in a transaction that is rolled back, and
  // COMMIT runs them all once more for good.
  let held: string[] | null = null;
  const statement = (query: string, values: SqlValue[]) => `.parameter clear\n${bound(values)}${query};\n`;
  const inHeld = (tail: string) =>
    held === null ? tail : `.output /dev/null\nBEGIN;\n${held.join("")}.output stdout\n.parameter clear\n${tail}ROLLBACK;\n`;
  const control = (query: string): [number, number] | null => {
    const word = query.trim().split(/\s+/)[0]!.toUpperCase();
    if (word === "BEGIN") {
      if (held !== null) throw new Error("cannot start a transaction within a transaction");
      held = [];
    } else if (word === "COMMIT" || word === "END") {
      if (held === null) throw new Error("cannot commit - no transaction is active");
      const statements = held;
      held = null;
      run(`BEGIN;\n${statements.join("")}COMMIT;\n`);
    } else if (word === "ROLLBACK") {
      if (held === null) throw new Error("cannot rollback - no transaction is active");
      held = null;
    } else {
      return null;
    }
    return [0, 0];
  };
  const fixture: SqliteFixture = {
    file,
    log: [],
    select(query, values = []) {
      const out = run(inHeld(`${bound(values)}.mode json\n${query};\n`)).trim();
      return out === "" ? [] : (JSON.parse(out) as Record<string, unknown>[]);
    },
    execute(query, values = []) {
      const controlled = control(query);
      if (controlled) return controlled;
      const out = run(
        inHeld(
          `${bound(values)}.output /dev/null\n${query};\n.output stdout\n.mode json\nSELECT changes() AS c, last_insert_rowid() AS id;\n`,
        ),
      );
      held?.push(statement(query, values));
      const [row] = JSON.parse(out.trim()) as { c: number; id: number }[];
      return [row!.c, row!.id];
    },
    script(text) {
      run(text);
    },
    answers: {
      "plugin:sql|load": (args) => args.db,
      "plugin:sql|select": (args) => {
        const values = args.values as SqlValue[];
        fixture.log.push({ query: String(args.query), values });
        return fixture.select(String(args.query), values);
      },
      "plugin:sql|execute": (args) => {
        const values = args.values as SqlValue[];
        fixture.log.push({ query: String(args.query), values });
        return fixture.execute(String(args.query), values);
      },
    },
    dispose() {
      rmSync(dir, { recursive: true, force: true });
    },
  };
  // The Debian program predates contentless-delete full-text tables; a plain
  // one keeps the customer cache's triggers working for these tests.
  const version = run("SELECT sqlite_version();").trim();
  const [major = 0, minor = 0] = version.split(".").map(Number);
  const modern = major > 3 || (major === 3 && minor >= 43);
  const texts = migrationTexts().map((text) => (modern ? text : text.replace("content = '', contentless_delete = 1, ", "")));
  run(texts.join("\n"));
  return fixture;
}

/**
 * A fresh database behind the fake shell for each test of the file, with
 * the modules loaded again over it (import them inside the test); answers
 * the current test's fixture.
 */
export function sqlitePerTest(): () => SqliteFixture {
  let db: SqliteFixture | null = null;
  beforeEach(async () => {
    db = sqliteFixture();
    installFakeShell({ answers: db.answers });
    vi.resetModules();
    await connectOfflinePorts();
  });
  afterEach(() => db?.dispose());
  return () => {
    if (!db) throw new Error("the database of a test is there only while the test runs");
    return db;
  };
}
