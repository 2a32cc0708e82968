// The page's thin client of the till's SQL plug-in: open the offline
// database, run statements with bound values, get rows back. It holds no
// logic of its own; the identity records, the offline store and the customer
// cache build their statements on it.
//
// Values are always bound: `$n` in the SQL text takes the n-th value (from 1).
// Pass booleans as 1 or 0 and objects as JSON text. Rows arrive as objects
// keyed by column name, INTEGER and REAL as numbers, TEXT as strings, NULL as
// null; convert counts with Number() and parse `payload` columns as JSON.
//
// Writing `cached_products` or `cached_customers`: use
// `INSERT … ON CONFLICT (…) DO UPDATE`, never `INSERT OR REPLACE`. Their
// search and scan-code rows are kept by triggers, and a replace deletes the
// old row without running them, which leaves stale search and code rows.
//
// A failed command rejects with the plug-in's own error text and its kind
// ("sql.busy", "sql.constraint", …); nothing here retries or translates. Outside the till the commands do not exist.
import { tillPorts } from "./till-ports";

/** The one database the till registers. */
export const OFFLINE_DB = "sqlite:tivra-offline.db";

export type SqlValue = string | number | null;

export interface ExecuteResult {
  rowsAffected: number;
  lastInsertId: number;
}

export interface SqlDatabase {
  /** The handle the plug-in answered: the database's name in later calls. */
  readonly handle: string;
  execute(query: string, values?: readonly SqlValue[]): Promise<ExecuteResult>;
  select<Row = Record<string, unknown>>(query: string, values?: readonly SqlValue[]): Promise<Row[]>;
}

/**
 * Opens the database: the first load in the till's life creates the file and
 * applies its migrations before it answers; later loads answer at once.
 */
export async function load(connection: string = OFFLINE_DB): Promise<SqlDatabase> {
  const { sql } = tillPorts().shell;
  const handle = await sql("plugin:sql|load", { db: connection });
  return {
    handle,
    async execute(query, values = []) {
      const [rowsAffected, lastInsertId] = await sql("plugin:sql|execute", {
        db: handle,
        query,
        values: [...values],
      });
      return { rowsAffected, lastInsertId };
    },
    select<Row>(query: string, values: readonly SqlValue[] = []) {
      // A row has the columns its statement selects.
      return sql("plugin:sql|select", { db: handle, query, values: [...values] }) as Promise<Row[]>;
    },
  };
}
